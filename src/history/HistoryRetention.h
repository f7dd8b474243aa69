#pragma once

#include <QtGlobal>

// How long samples are kept and how finely: every sample for 3 days, then the last sample of
// each hour for 90 days, then the last of each day for 3 years; older ones go. Hours and days
// are the local ones (utcOffset seconds east of UTC), so that a day keeps its closing counters.
struct HistoryRetention {
    static constexpr qint64 Hour = 3600;
    static constexpr qint64 Day = 24 * Hour;
    static constexpr qint64 FullDays = 3;
    static constexpr qint64 HourlyDays = 90;
    static constexpr qint64 DailyDays = 3 * 365;
    // A compaction pass runs at most this often.
    static constexpr qint64 CompactionInterval = Hour;
};
