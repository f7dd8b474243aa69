#pragma once

#include <QLoggingCategory>

// The desktop shell's logging category, "vantiro.shell"; warnings only unless switched on with
// QT_LOGGING_RULES.
Q_DECLARE_LOGGING_CATEGORY(lcShell)
