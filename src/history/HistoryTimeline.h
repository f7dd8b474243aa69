#pragma once

#include <QtGlobal>
#include <optional>

// Which report times the history trusts. The newest accepted time is what retention measures
// against; a report is accepted when its time lies between it and a day after it. A report
// behind it, or more than a day ahead of it, is held: kept, marked, left out of the thinning,
// so that a clock set wrong for a while neither thins nor expires what the right clock keeps.
//
// A report more than a day ahead is the program's first after some days off as often as a clock
// run ahead; the two differ only in what follows. Reports that go on from it, each at most a day
// after the one before, accept the whole run once it spans a day (in one run of the program).
class HistoryTimeline {
public:
    static constexpr qint64 Tolerance = 24 * 3600;

    enum class Verdict {
        Accepted,
        Held,
        // This report and the held run before it (from runStart()) are accepted.
        RunAccepted,
    };

    void setNewest(std::optional<qint64> newest);
    std::optional<qint64> newest() const { return m_newest; }
    // Judges a report's time and moves the newest accepted time on where it is accepted.
    Verdict judge(qint64 time);
    qint64 runStart() const { return m_runStart; }
    // Forgets the held run (the history was emptied, or the file changed).
    void reset();

private:
    Verdict judgeAhead(qint64 time);

    std::optional<qint64> m_newest;
    std::optional<qint64> m_aheadFirst;
    qint64 m_aheadLast = 0;
    qint64 m_runStart = 0;
};
