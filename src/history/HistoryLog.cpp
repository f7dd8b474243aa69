/*
 * Defines the category that the history's classes log to.
 */
#include "history/HistoryLog.h"

Q_LOGGING_CATEGORY(lcHistory, "vantiro.history", QtWarningMsg)
