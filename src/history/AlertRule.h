#pragma once

#include <QCoreApplication>
#include <QString>
#include <optional>
#include <vector>

// When a site's traffic is worth an alert, judged on its first row's first counter (a counter
// that starts again from 0 each day). With factor N (3 by default):
// - Spike: its rise since the last report is N times its usual rise or more;
// - Drop: its rise is below 1/N of the usual;
// - Silence: it has not risen for 2 hours or more, at a time when it usually does.
// The usual rise over a stretch of time is the median of the rises over the same stretch on
// each of the last 7 days, moved by -30, -15, 0, +15 and +30 minutes; a day before the first
// sample does not count, and fewer than 3 days give no judgement (a new site). A counter
// keeps the value of its last sample until the next (samples are written on change). Small numbers
// are noise: a spike must be 10 or more above the usual, a drop is judged only where the usual rise
// is 10 or more.
class AlertRule {
    Q_DECLARE_TR_FUNCTIONS(AlertRule)

public:
    struct Point {
        qint64 time; // seconds since the epoch
        qint64 value;
    };
    enum class Kind { Spike, Drop, Silence };
    struct Alert {
        Kind kind;
        QString text;
    };

    static constexpr int DefaultFactor = 3;
    static constexpr qint64 SilenceSeconds = 2 * 3600;
    static constexpr qint64 Tolerance = 30 * 60;
    static constexpr int Days = 7;
    static constexpr int MinimumDays = 3;
    static constexpr qint64 Noise = 10;

    // samples: oldest first, the last 8 days or more. lastReport: the time of the report before
    // now (none at the first report of a run: then only silence is judged). counterName: the
    // counter as a sentence names it ("page views").
    static std::optional<Alert> judge(const QString &site, const std::vector<Point> &samples,
                                      std::optional<qint64> lastReport, qint64 now, int factor,
                                      const QString &counterName);
    // "10 minutes", "hour", "2 hours".
    static QString durationText(qint64 seconds);
    // "the last 10 minutes", "the last hour": whole, since languages bend the words around
    // the number.
    static QString lastStretchText(qint64 seconds);

private:
    // The rise from from to to: the counter's growth, counting a new start at 0 between them.
    static std::optional<qint64> riseBetween(const std::vector<Point> &samples, qint64 from,
                                             qint64 to);
    static std::optional<qint64> usualRise(const std::vector<Point> &samples, qint64 from,
                                           qint64 to);
};
