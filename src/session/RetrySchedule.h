#pragma once

#include <QDateTime>
#include <functional>

// When an automatic request that failed goes out again: after the first delay, then after
// twice as long each time, at most after the longest; each delay with a little jitter, so that
// many copies do not come back at the same moment. It also keeps since when the failures last.
class RetrySchedule {
public:
    // jitter gives a factor near 1 for each delay.
    RetrySchedule(int firstMs, int longestMs, std::function<double()> jitter);

    // The delay before the next try after failures failed tries in a row (1 after the first).
    int delayAfter(int failures) const;
    // A try failed at now: counted, and the next one scheduled; the delay until it.
    int failed(const QDateTime &now);
    // An answer came, or nothing is to be tried any more.
    void reset() { m_failures = 0; }

    int failures() const { return m_failures; }
    // An outage longer than one try: the first retry failed too.
    bool outageLasts() const { return m_failures >= 2; }
    QDateTime since() const { return m_since; }
    QDateTime nextTry() const { return m_nextTry; }

private:
    int m_firstMs;
    int m_longestMs;
    std::function<double()> m_jitter;
    int m_failures = 0;
    QDateTime m_since;
    QDateTime m_nextTry;
};
