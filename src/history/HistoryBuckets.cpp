/*
 * Turns epoch seconds into local hour and day numbers by adding the zone's offset, cached per
 * quarter hour, and dividing, while day starts and offset lists ask the zone directly.
 */
#include "history/HistoryBuckets.h"

#include <QDateTime>

namespace {

constexpr qint64 Quarter = 900;

// Rounds down for negatives too, where plain division rounds towards zero: -1 by 900 gives -1, not
// 0.
qint64 floorDivide(qint64 value, qint64 divisor) {
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

} // namespace

HistoryBuckets::HistoryBuckets(QTimeZone zone)
    : m_zone(std::move(zone)) {}

int HistoryBuckets::offsetAt(qint64 time) {
    const qint64 quarter = floorDivide(time, Quarter);
    const auto found = m_offsets.constFind(quarter);
    if (found != m_offsets.constEnd())
        return *found;
    // Taken at the quarter's start and reused for all its 900 seconds, so an offset change inside
    // a quarter shows only from the next.
    const int offset = m_zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(quarter * Quarter));
    m_offsets.insert(quarter, offset);
    return offset;
}

qint64 HistoryBuckets::hourOf(qint64 time) {
    return floorDivide(time + offsetAt(time), 3600);
}

qint64 HistoryBuckets::dayOf(qint64 time) {
    return floorDivide(time + offsetAt(time), 24 * 3600);
}

qint64 HistoryBuckets::hourStart(qint64 time) {
    // At offset 19800, time 3600 is in local hour 6, which starts at 21600 - 19800 = 1800.
    return hourOf(time) * 3600 - offsetAt(time);
}

qint64 HistoryBuckets::dayStart(qint64 time) {
    const QDate date = QDateTime::fromSecsSinceEpoch(time, m_zone).date();
    // Midnight may have another offset than time on a day the clocks change, so the zone resolves
    // it.
    return QDateTime(date, QTime(0, 0), m_zone).toSecsSinceEpoch();
}

std::vector<HistoryBuckets::Offset> HistoryBuckets::offsetsBetween(qint64 from, qint64 to) const {
    std::vector<Offset> offsets{{from, m_zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(from))}};
    if (!m_zone.hasTransitions() || to <= from)
        return offsets;
    // Starts at from + 1 because the first entry already holds the offset in force at from.
    const auto changes = m_zone.transitions(QDateTime::fromSecsSinceEpoch(from + 1),
                                            QDateTime::fromSecsSinceEpoch(to));
    for (const QTimeZone::OffsetData &change : changes)
        offsets.push_back({change.atUtc.toSecsSinceEpoch(), change.offsetFromUtc});
    return offsets;
}
