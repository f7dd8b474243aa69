/*
 * Judges times against the newest accepted one: judge() settles times behind it or up to a day
 * ahead, while judgeAhead() lets later ones build a run that must span a day.
 */
#include "history/HistoryTimeline.h"

void HistoryTimeline::setNewest(std::optional<qint64> newest) {
    m_newest = newest;
    m_aheadFirst.reset();
}

void HistoryTimeline::reset() {
    setNewest(std::nullopt);
}

HistoryTimeline::Verdict HistoryTimeline::judge(qint64 time) {
    if (!m_newest || (time >= *m_newest && time - *m_newest <= Tolerance)) {
        m_newest = time;
        m_aheadFirst.reset();
        return Verdict::Accepted;
    }
    if (time < *m_newest) {
        m_aheadFirst.reset();
        return Verdict::Held;
    }
    return judgeAhead(time);
}

HistoryTimeline::Verdict HistoryTimeline::judgeAhead(qint64 time) {
    if (!m_aheadFirst || time < m_aheadLast || time - m_aheadLast > Tolerance) {
        m_aheadFirst = time;
        m_aheadLast = time;
        return Verdict::Held;
    }
    m_aheadLast = time;
    // Two reports exactly 86400 seconds apart pass the gap test above and then this one, accepting
    // the run at once.
    if (time - *m_aheadFirst < Tolerance)
        return Verdict::Held;
    m_runStart = *m_aheadFirst;
    m_newest = time;
    m_aheadFirst.reset();
    return Verdict::RunAccepted;
}
