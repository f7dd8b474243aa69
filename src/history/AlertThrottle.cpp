/*
 * Remembers in memory when each kind and site last alerted; a refusal does not extend the pause,
 * and a clock set back ends it.
 */
#include "history/AlertThrottle.h"

bool AlertThrottle::allow(const QString &site, AlertRule::Kind kind, qint64 now) {
    const QString key = QString::number(int(kind)) + QChar(0x1F) + site;
    const auto found = m_sent.constFind(key);
    if (found != m_sent.constEnd() && now - *found < Pause && now >= *found)
        return false;
    m_sent.insert(key, now);
    return true;
}
