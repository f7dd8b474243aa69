#pragma once

#include <QLoggingCategory>

// The software update's log, "vantiro.update": warnings only unless switched on with
// QT_LOGGING_RULES. Passwords and session identifiers are never logged.
Q_DECLARE_LOGGING_CATEGORY(lcUpdate)
