#pragma once

#include "history/AlertRule.h"

#include <QHash>
#include <QString>

// One alert per site and kind per 12 hours.
class AlertThrottle {
public:
    static constexpr qint64 Pause = 12 * 3600;

    // Whether an alert of kind for site may go out at now; when it may, it counts as sent.
    bool allow(const QString &site, AlertRule::Kind kind, qint64 now);

private:
    QHash<QString, qint64> m_sent;
};
