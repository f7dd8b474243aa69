#pragma once

#include <QLoggingCategory>

// The settings file's log, "vantiro.settings": warnings only unless switched on with
// QT_LOGGING_RULES. Passwords and session identifiers are never logged.
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
