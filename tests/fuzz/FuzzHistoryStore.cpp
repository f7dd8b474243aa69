// The history's store. The input is a run of reports, three bytes each: how the clock moves
// from the report before (mostly on by up to a few days, sometimes far ahead, back, or not at
// all) and whether a forced compaction follows. Two sites of one name report one row each,
// every report a change. After each report the store compacts as the history's thread does.
//
// A plain model, written here on its own from the retention rules, says what must be kept:
// which reports are accepted (between the newest accepted time and a day after it; a run
// ahead of it accepted once it spans a day), that nothing held is thinned, that every accepted
// sample less than three days before the trusted time (a day before the newest accepted) stays,
// and the last of each local hour before that for 90 days and of each local day for three
// years (of those that were the last of their hour); nothing older than three years stays after
// a forced pass. The chart's series must be
// exactly the model's samples minus what thinning may take, and the trends of the last
// report, when it was accepted, those the model's samples give.

#include "FuzzCheck.h"
#include "history/HistoryRetention.h"
#include "history/HistoryStore.h"
#include "history/ReportSnapshot.h"
#include "report/NodeRecord.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTimeZone>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>

namespace {

constexpr qint64 Hour = 3600;
constexpr qint64 Day = 24 * Hour;
constexpr qint64 Start = 1800000000;
constexpr size_t MaxReports = 400;
constexpr qint64 SecondSiteOffset = 1000000;

struct Sample {
    qint64 value;
    bool held;
};

// The model's timeline: which report times are accepted.
class ModelTimeline {
public:
    enum class Verdict { Accepted, Held, RunAccepted };

    Verdict judge(qint64 time) {
        if (!newest || (time >= *newest && time - *newest <= Day)) {
            newest = time;
            aheadFirst.reset();
            return Verdict::Accepted;
        }
        if (time < *newest) {
            aheadFirst.reset();
            return Verdict::Held;
        }
        if (!aheadFirst || time < aheadLast || time - aheadLast > Day) {
            aheadFirst = aheadLast = time;
            return Verdict::Held;
        }
        aheadLast = time;
        if (time - *aheadFirst < Day)
            return Verdict::Held;
        runStart = *aheadFirst;
        newest = time;
        aheadFirst.reset();
        return Verdict::RunAccepted;
    }

    std::optional<qint64> newest;
    std::optional<qint64> aheadFirst;
    qint64 aheadLast = 0;
    qint64 runStart = 0;
};

ReportSnapshot reportAt(qint64 time, qint64 value) {
    ReportSnapshot report{QStringLiteral("demo"), time, {}};
    for (qint64 site = 0; site < 2; ++site) {
        const QString text = QString::number(value + site * SecondSiteOffset);
        report.sites.push_back(
            {QStringLiteral("a.example"),
             {NodeRecord(TNodeData{QStringLiteral("Today"), text, text, text, text, 1})}});
    }
    return report;
}

qint64 clockStep(uint8_t kind, uint16_t amount) {
    if (kind < 200)
        return qint64(amount) * 4; // up to about three days on
    if (kind < 215)
        return qint64(amount % 2000) * Day; // far ahead
    if (kind < 235)
        return -qint64(amount % 1000) * 600; // back up to a week
    return 0;                                // the same second
}

// The value in force at time among the samples after from.
std::optional<qint64> valueAt(const std::map<qint64, Sample> &samples, qint64 from, qint64 time) {
    auto after = samples.upper_bound(time);
    if (after == samples.begin() || std::prev(after)->first <= from)
        return std::nullopt;
    return std::prev(after)->second.value;
}

// A local hour's or day's number in zone.
qint64 bucketOf(qint64 time, bool hourly, const QTimeZone &zone) {
    const QDateTime local = QDateTime::fromSecsSinceEpoch(time, zone);
    const qint64 day = local.date().toJulianDay();
    return hourly ? day * 24 + local.time().hour() : day;
}

// Whether a later accepted sample before until shares time's local hour (or day).
bool hasLaterInBucket(const std::map<qint64, Sample> &model,
                      std::map<qint64, Sample>::const_iterator at, qint64 until, bool hourly,
                      const QTimeZone &zone) {
    const qint64 bucket = bucketOf(at->first, hourly, zone);
    for (auto later = std::next(at); later != model.end() && later->first < until; ++later)
        if (!later->second.held && bucketOf(later->first, hourly, zone) == bucket)
            return true;
    return false;
}

// The samples thinning may not take from the model's at the trusted time: the held ones, the
// last three days', before them the last accepted sample of each local hour, and before 90
// days the last of each local day that was also the last of its hour (it went through the
// hourly stage first).
std::map<qint64, Sample> mustStay(const std::map<qint64, Sample> &model, qint64 trusted,
                                  const QTimeZone &zone) {
    using R = HistoryRetention;
    const qint64 fullUntil = trusted - R::FullDays * R::Day;
    const qint64 hourlyUntil = trusted - R::HourlyDays * R::Day;
    std::map<qint64, Sample> kept;
    for (auto it = model.begin(); it != model.end(); ++it) {
        const qint64 time = it->first;
        bool stays = it->second.held || time >= fullUntil;
        if (!stays)
            stays = !hasLaterInBucket(model, it, fullUntil, true, zone) &&
                    (time >= hourlyUntil || !hasLaterInBucket(model, it, hourlyUntil, false, zone));
        if (stays)
            kept.insert(*it);
    }
    return kept;
}

// The model's compaction: when the store runs a pass, and what it expires.
struct ModelCompaction {
    qint64 lastPass = 0;

    void run(std::map<qint64, Sample> &model, std::optional<qint64> newest, bool forced) {
        if (!newest)
            return;
        const qint64 trusted = *newest - Day;
        if (!forced && lastPass > 0 && trusted >= lastPass &&
            trusted - lastPass < HistoryRetention::CompactionInterval)
            return;
        const qint64 dailyUntil = trusted - HistoryRetention::DailyDays * HistoryRetention::Day;
        for (auto it = model.begin(); it != model.end() && it->first < dailyUntil;)
            it = model.erase(it);
        lastPass = trusted;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    QTemporaryDir folder;
    const QTimeZone zone("Europe/Berlin");
    HistoryStore store(folder.filePath(QStringLiteral("history.sqlite")));
    store.setTimeZone(zone);
    if (!store.open())
        fuzzFailure("a new history opens", store.lastError());
    ModelTimeline timeline;
    ModelCompaction compaction;
    std::map<qint64, Sample> model;
    qint64 time = Start;
    qint64 value = 0;
    bool lastAccepted = false;
    for (size_t at = 0; at + 3 <= size && at / 3 < MaxReports; at += 3) {
        time += clockStep(data[at], uint16_t(data[at + 1] << 8 | data[at + 2]));
        ++value;
        const bool existed = model.count(time) > 0;
        const ModelTimeline::Verdict verdict = timeline.judge(time);
        lastAccepted = verdict != ModelTimeline::Verdict::Held;
        const int written = store.write(reportAt(time, value));
        if (verdict == ModelTimeline::Verdict::Held) {
            // A held report never goes over a sample; the one it met may have been thinned.
            if (written != 2 && !(written == 0 && existed))
                fuzzFailure("a held report writes both rows, or none over a sample",
                            QString::number(written));
            if (written == 2)
                model[time] = Sample{value, true};
        } else {
            if (written != 2)
                fuzzFailure("an accepted report writes both rows", QString::number(written));
            model[time] = Sample{value, false};
        }
        if (verdict == ModelTimeline::Verdict::RunAccepted)
            for (auto &[sampleTime, sample] : model)
                if (sampleTime >= timeline.runStart && sampleTime <= time)
                    sample.held = false;
        if (store.newestAccepted() != timeline.newest)
            fuzzFailure("the store accepts what the model accepts", QString::number(time));
        const bool forced = data[at] >= 250;
        if (!store.compact(forced))
            fuzzFailure("a compaction works", store.lastError());
        compaction.run(model, timeline.newest, forced);
    }
    if (!timeline.newest)
        return 0;
    if (!store.compact(true))
        fuzzFailure("a forced compaction works", store.lastError());
    compaction.run(model, timeline.newest, true);
    const qint64 trusted = *timeline.newest - Day;
    const std::map<qint64, Sample> kept = mustStay(model, trusted, zone);

    for (int site = 0; site < 2; ++site) {
        const auto samples = store.samples(
            QStringLiteral("demo"),
            HistorySeriesKey{QStringLiteral("a.example"), QStringLiteral("Today"), site + 1, 1},
            Start - 10 * 365 * Day, time + 10000 * Day);
        if (!samples)
            fuzzFailure("the chart's series reads", store.lastError());
        std::map<qint64, qint64> stored;
        for (const HistorySample &sample : *samples) {
            const qint64 own = sample.numbers[0].value_or(-1) - site * SecondSiteOffset;
            const auto modelled = model.find(sample.time);
            if (modelled == model.end() || modelled->second.value != own)
                fuzzFailure("every sample kept is one the model has, with its row's value",
                            QStringLiteral("%1 = %2").arg(sample.time).arg(own));
            stored.emplace(sample.time, own);
        }
        for (const auto &[sampleTime, sample] : kept)
            if (!stored.count(sampleTime))
                fuzzFailure(
                    "what the retention rules keep is kept",
                    QStringLiteral("%1 (%2)")
                        .arg(sampleTime)
                        .arg(sample.held ? QStringLiteral("held") : QStringLiteral("accepted")));
    }
    if (!lastAccepted)
        return 0;
    const auto trends = store.trends(reportAt(time, value), time);
    if (!trends)
        fuzzFailure("the trends read", store.lastError());
    for (size_t site = 0; site < 2; ++site) {
        const RowTrend &trend = (*trends)[site][0];
        // The trend reads the last two days.
        const std::optional<qint64> now = valueAt(model, time - 2 * Day, time);
        const std::optional<qint64> before = valueAt(model, time - 2 * Day, time - Day);
        const std::optional<qint64> change =
            now && before ? std::optional<qint64>(*now - *before) : std::nullopt;
        if (trend.change != change)
            fuzzFailure("the trend's change is the model's",
                        QStringLiteral("%1 against %2")
                            .arg(trend.change.value_or(-999999))
                            .arg(change.value_or(-999999)));
        if (trend.points.isEmpty() ||
            trend.points.back() != double(*now + qint64(site) * SecondSiteOffset))
            fuzzFailure("the trend ends at the row's own value", QString::number(site));
    }
    return 0;
}
