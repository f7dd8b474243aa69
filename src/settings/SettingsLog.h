#pragma once

#include <QLoggingCategory>

// The settings subsystem's log (vantiro.settings); quiet unless switched on with QT_LOGGING_RULES.
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
