#pragma once

#include <QHash>
#include <QTimeZone>
#include <vector>

// The local hours and days the thinning keeps one sample of. Each time is placed by the offset
// from UTC in force at that time, so the days on both sides of a change to or from summer time
// are each a day of the local calendar (23 or 25 hours long).
class HistoryBuckets {
public:
    explicit HistoryBuckets(QTimeZone zone = QTimeZone::systemTimeZone());

    // The number of the local hour, or day, time lies in; consecutive buckets have
    // consecutive numbers.
    qint64 hourOf(qint64 time);
    qint64 dayOf(qint64 time);
    // The first second of the local hour, or day, time lies in.
    qint64 hourStart(qint64 time);
    qint64 dayStart(qint64 time);

    struct Offset {
        qint64 from; // seconds since the epoch
        int seconds; // east of UTC, in force from then on
    };
    // The offsets in force from from to to: the one at from, then each change.
    std::vector<Offset> offsetsBetween(qint64 from, qint64 to) const;

private:
    int offsetAt(qint64 time);

    QTimeZone m_zone;
    // Offsets by quarter of an hour (zones change their offset on whole quarters at most).
    QHash<qint64, int> m_offsets;
};
