/*
 * Turns a report into stored samples, trends and alerts on top of one HistoryStore. record() takes
 * a snapshot through write, compact, trends and, when alerts are on, judgeAlerts(); a step that
 * fails ends the job before recorded is emitted. Both jobs enter through ready() and report
 * failure through failWith(), whose m_failed flag is not cleared again.
 */
#include "history/HistoryWorker.h"

#include "history/HistoryLog.h"

HistoryWorker::HistoryWorker(const QString &path, int busyTimeoutMs)
    : m_path(path)
    , m_busyTimeoutMs(busyTimeoutMs) {}

HistoryWorker::~HistoryWorker() = default;

bool HistoryWorker::ready() {
    if (m_failed)
        return false;
    if (!m_store) {
        m_store = std::make_unique<HistoryStore>(m_path, m_busyTimeoutMs);
        if (!m_store->open()) {
            failWith(m_store->lastError());
            return false;
        }
    }
    return true;
}

void HistoryWorker::failWith(const QString &reason) {
    m_failed = true;
    // lastError() returns its string by value, so reason stays valid after the store it came from
    // is gone.
    m_store.reset();
    Q_EMIT failed(reason);
}

void HistoryWorker::record(const std::shared_ptr<const ReportSnapshot> &snapshot, int utcOffset,
                           AlertSettings alerts) {
    if (!ready())
        return;
    const int written = m_store->write(*snapshot);
    // A count of 0 means that no counters changed and is a success; only a negative one is a
    // failure.
    if (written < 0 || !m_store->compact(snapshot->time, utcOffset)) {
        failWith(m_store->lastError());
        return;
    }
    std::optional<TrendTable> trends = m_store->trends(*snapshot, snapshot->time);
    if (!trends) {
        failWith(m_store->lastError());
        return;
    }
    // Must come before m_lastReport takes this report's time, so that the rule is given the time
    // of the account's previous report.
    if (alerts.enabled && !judgeAlerts(*snapshot, alerts.factor)) {
        failWith(m_store->lastError());
        return;
    }
    m_lastReport.insert(snapshot->account, snapshot->time);
    qCDebug(lcHistory) << "report kept:" << written << "samples of" << snapshot->rowCount()
                       << "rows";
    SharedTrendTable table = std::make_shared<const TrendTable>(std::move(*trends));
    m_sentTables.push_back(table);
    // The tree has had the table before the last one for a report's time: it holds the last.
    constexpr size_t TablesKept = 2;
    // When the third table is pushed, the first is dropped here and the second and third stay.
    if (m_sentTables.size() > TablesKept)
        m_sentTables.pop_front();
    Q_EMIT recorded(written, std::move(table));
}

void HistoryWorker::forget() {
    if (!ready())
        return;
    if (!m_store->forget()) {
        failWith(m_store->lastError());
        return;
    }
    Q_EMIT forgotten();
}

bool HistoryWorker::judgeAlerts(const ReportSnapshot &snapshot, int factor) {
    // 694,800 seconds, which is eight days and one hour.
    constexpr qint64 Span = 8 * 24 * 3600 + 3600;
    const auto last = m_lastReport.constFind(snapshot.account);
    // Empty for an account's first report in this worker, as the times are held in memory only.
    const std::optional<qint64> lastReport =
        last == m_lastReport.constEnd() ? std::nullopt : std::optional<qint64>(*last);
    QStringList texts;
    for (const ReportSnapshot::Site &site : snapshot.sites) {
        if (site.rows.empty())
            continue;
        // Only the site's first row is judged, so its label is the first of its kind and has
        // occurrence 1.
        const auto samples =
            m_store->samples(snapshot.account, site.name,
                             HistoryStore::seriesLabel(site.rows.front().text(0).toString(), 1),
                             snapshot.time - Span, snapshot.time);
        if (!samples)
            return false;
        std::vector<AlertRule::Point> points;
        points.reserve(samples->size());
        // A sample without a first number gives no point, rather than a zero.
        for (const HistorySample &sample : *samples)
            if (sample.numbers[0])
                points.push_back({sample.time, *sample.numbers[0]});
        const auto alert = AlertRule::judge(site.name, points, lastReport, snapshot.time, factor,
                                            tr("page views"));
        // The throttle is asked only when there is an alert to let through.
        if (alert && m_throttle.allow(site.name, alert->kind, snapshot.time))
            texts << alert->text;
    }
    if (!texts.isEmpty())
        Q_EMIT alertsRaised(texts);
    return true;
}
