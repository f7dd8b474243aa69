#pragma once

#include <QLoggingCategory>

// The history's log, "vantiro.history": warnings only unless switched on with QT_LOGGING_RULES.
Q_DECLARE_LOGGING_CATEGORY(lcHistory)
