/*
 * Defines the logging category object shared by the response code.
 */
#include "response/ResponseLog.h"

Q_LOGGING_CATEGORY(lcResponse, "vantiro.response", QtWarningMsg)
