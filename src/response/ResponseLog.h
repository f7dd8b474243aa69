#pragma once

#include <QLoggingCategory>

// The response document's log, "vantiro.response": warnings only unless switched on with
// QT_LOGGING_RULES. Documents' contents are never logged.
Q_DECLARE_LOGGING_CATEGORY(lcResponse)
