#pragma once

#include <QLoggingCategory>

// The desktop shell's log, "vantiro.shell": warnings only unless switched on with QT_LOGGING_RULES.
// Passwords and session identifiers are never logged.
Q_DECLARE_LOGGING_CATEGORY(lcShell)
