/*
 * Holds the single definition behind the category the header declares.
 */
#include "update/UpdateLog.h"

Q_LOGGING_CATEGORY(lcUpdate, "vantiro.update", QtWarningMsg)
