/*
 * Gives lcReport its category name and warnings as default threshold.
 */
#include "report/ReportLogging.h"

Q_LOGGING_CATEGORY(lcReport, "vantiro.report", QtWarningMsg)
