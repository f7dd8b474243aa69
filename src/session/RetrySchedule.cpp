#include "session/RetrySchedule.h"

RetrySchedule::RetrySchedule(int firstMs, int longestMs, std::function<double()> jitter)
    : m_firstMs(firstMs)
    , m_longestMs(longestMs)
    , m_jitter(std::move(jitter)) {}

int RetrySchedule::delayAfter(int failures) const {
    qint64 delay = m_firstMs;
    for (int i = 1; i < failures && delay < m_longestMs; ++i)
        delay *= 2;
    return int(qMin<qint64>(delay, m_longestMs) * m_jitter());
}

int RetrySchedule::failed(const QDateTime &now) {
    if (m_failures == 0)
        m_since = now;
    ++m_failures;
    const int delay = delayAfter(m_failures);
    m_nextTry = now.addMSecs(delay);
    return delay;
}
