#pragma once

#include <QLoggingCategory>

// The report subsystem's log: quiet by default, switched on with QT_LOGGING_RULES.
Q_DECLARE_LOGGING_CATEGORY(lcReport)
