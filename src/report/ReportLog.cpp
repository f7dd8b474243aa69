/*
 * Sets lcReport's default level: warnings pass, debug output needs switching on.
 */
#include "report/ReportLog.h"

Q_LOGGING_CATEGORY(lcReport, "vantiro.report", QtWarningMsg)
