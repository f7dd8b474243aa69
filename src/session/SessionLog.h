#pragma once

#include <QLoggingCategory>

// The main window's log, "vantiro.session": warnings only unless switched on with QT_LOGGING_RULES.
// Passwords and session identifiers are never logged.
Q_DECLARE_LOGGING_CATEGORY(lcSession)
