#include "history/AlertRule.h"

#include "look/ServiceText.h"

#include <algorithm>
#include <limits>

namespace {

constexpr qint64 Day = 24 * 3600;
constexpr qint64 Largest = std::numeric_limits<qint64>::max();

// Counters may be as large as a qint64 holds: a rise past that stays at the largest.
qint64 saturatedSum(qint64 a, qint64 b) {
    qint64 sum = 0;
    return qAddOverflow(a, b, &sum) ? Largest : sum;
}

// Whether rise >= factor * usual, and whether rise * factor < usual, without forming the
// products (which need not fit); all three are at least 0, factor above 0.
bool atLeastTimes(qint64 rise, qint64 factor, qint64 usual) {
    return rise / factor >= usual;
}

bool belowPart(qint64 rise, qint64 factor, qint64 usual) {
    return rise < usual / factor + (usual % factor != 0 ? 1 : 0);
}

// The sample in force at time: the last one at or before it (samples are written when the
// counter changes, so it holds until the next).
const AlertRule::Point *pointAt(const std::vector<AlertRule::Point> &samples, qint64 time) {
    // Finds the first sample later than time; the one before it is in force. With samples at 100
    // and 200, time 199 gives the first, 200 the second, and 99 none.
    const auto after =
        std::upper_bound(samples.begin(), samples.end(), time,
                         [](qint64 t, const AlertRule::Point &point) { return t < point.time; });
    if (after == samples.begin())
        return nullptr;
    return &*std::prev(after);
}

} // namespace

std::optional<qint64> AlertRule::riseBetween(const std::vector<Point> &samples, qint64 from,
                                             qint64 to) {
    const Point *start = pointAt(samples, from);
    const Point *end = pointAt(samples, to);
    if (!start || !end)
        return std::nullopt;
    // Each fall is a new start from 0 (midnight): what follows it counts in full.
    qint64 rise = 0;
    qint64 previous = start->value;
    for (const Point *point = start + 1; point <= end; ++point) {
        rise =
            saturatedSum(rise, point->value >= previous ? point->value - previous : point->value);
        previous = point->value;
    }
    return rise;
}

std::optional<qint64> AlertRule::usualRise(const std::vector<Point> &samples, qint64 from,
                                           qint64 to) {
    std::vector<qint64> rises;
    int days = 0;
    for (int day = 1; day <= Days; ++day) {
        bool known = false;
        for (qint64 shift = -Tolerance; shift <= Tolerance; shift += Tolerance / 2) {
            const qint64 offset = day * Day - shift;
            if (const auto rise = riseBetween(samples, from - offset, to - offset)) {
                rises.push_back(*rise);
                known = true;
            }
        }
        days += known ? 1 : 0;
    }
    if (days < MinimumDays)
        return std::nullopt;
    std::sort(rises.begin(), rises.end());
    const size_t middle = rises.size() / 2;
    return rises.size() % 2 ? rises[middle]
                            : rises[middle - 1] + (rises[middle] - rises[middle - 1]) / 2;
}

QString AlertRule::durationText(qint64 seconds) {
    // Rounds to the nearest minute, then to the nearest hour: 89 seconds are 1 minute and 90 are
    // 2; 89 minutes are 1 hour and 90 are 2.
    const qint64 minutes = (seconds + 30) / 60;
    if (minutes < 60)
        return minutes == 1 ? tr("minute") : tr("%1 minutes").arg(minutes);
    const qint64 hours = (minutes + 30) / 60;
    return hours == 1 ? tr("hour") : tr("%1 hours").arg(hours);
}

QString AlertRule::lastStretchText(qint64 seconds) {
    const qint64 minutes = (seconds + 30) / 60;
    if (minutes < 60)
        return minutes == 1 ? tr("the last minute") : tr("the last %1 minutes").arg(minutes);
    const qint64 hours = (minutes + 30) / 60;
    return hours == 1 ? tr("the last hour") : tr("the last %1 hours").arg(hours);
}

std::optional<AlertRule::Alert> AlertRule::judge(const QString &site,
                                                 const std::vector<Point> &samples,
                                                 std::optional<qint64> lastReport, qint64 now,
                                                 int factor, const QString &counterName) {
    factor = std::max(factor, 2);
    const QString shownSite = ServiceText::line(site);
    // Silence: no rise for 2 hours, where the counter usually rises then.
    const std::optional<qint64> quiet = riseBetween(samples, now - SilenceSeconds, now);
    if (quiet && *quiet == 0) {
        const std::optional<qint64> usual = usualRise(samples, now - SilenceSeconds, now);
        if (usual && *usual > 0)
            return Alert{Kind::Silence,
                         tr("%1: no %2 for %3, when there usually are about %4; is the site's "
                            "tracking still in place?")
                             .arg(shownSite, counterName, durationText(SilenceSeconds),
                                  QString::number(*usual))};
    }
    if (!lastReport || *lastReport >= now)
        return std::nullopt;
    const std::optional<qint64> rise = riseBetween(samples, *lastReport, now);
    const std::optional<qint64> usual = usualRise(samples, *lastReport, now);
    if (!rise || !usual)
        return std::nullopt;
    const QString last = lastStretchText(now - *lastReport);
    // Each text is filled in one pass: a site's name is never read for placeholders.
    if (*usual > 0 && atLeastTimes(*rise, factor, *usual) && *rise - *usual >= Noise)
        return Alert{Kind::Spike,
                     tr("%1: %2\u00D7 the usual %3 in %4")
                         .arg(shownSite, QString::number(*rise / *usual), counterName, last)};
    if (*usual >= Noise && belowPart(*rise, factor, *usual))
        return Alert{Kind::Drop, tr("%1: %2 fell to %3 in %4, where %5 are usual")
                                     .arg(shownSite, counterName, QString::number(*rise), last,
                                          QString::number(*usual))};
    return std::nullopt;
}
