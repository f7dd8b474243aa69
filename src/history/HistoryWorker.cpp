/*
 * Queues reports and writes them to the store oldest first: record() adds a job, writeWaiting()
 * drains the queue, and keep() stores one job and, for the last, works out trends and alerts.
 * Store failures meet in handleFailure(), which drops the store and chooses between waiting,
 * beginning a new file and refusing. m_refused then stops further work until forget() has removed
 * the file.
 */
#include "history/HistoryWorker.h"

#include "history/HistoryFile.h"
#include "history/HistoryLog.h"

#include <QDate>
#include <QFileInfo>

HistoryWorker::HistoryWorker(const QString &path, int busyTimeoutMs)
    : m_path(path)
    , m_busyTimeoutMs(busyTimeoutMs) {}

HistoryWorker::~HistoryWorker() = default;

bool HistoryWorker::openStore() {
    // The store object stays even when open() fails, because handleFailure() asks it for the
    // error.
    m_store = std::make_unique<HistoryStore>(m_path, m_busyTimeoutMs);
    return m_store->open();
}

bool HistoryWorker::ready() {
    if (m_refused)
        return false;
    if (m_store && m_store->isOpen())
        return true;
    if (openStore())
        return true;
    handleFailure();
    // handleFailure() may have set the old file aside and opened a new one, so the store is looked
    // at again.
    return m_store && m_store->isOpen();
}

void HistoryWorker::setNotice(const QString &text) {
    if (m_notice == text)
        return;
    m_notice = text;
    Q_EMIT noticeChanged(text);
}

// Decides what the store's failure means: wait for the file, begin a new one, or stop.
void HistoryWorker::handleFailure() {
    // Both answers are read before the store that holds them is destroyed.
    const QString reason = m_store->lastError();
    const HistoryStore::Failure failure = m_store->failure();
    m_store.reset();
    if (failure == HistoryStore::Failure::Passing) {
        m_waiting = true;
        setNotice(tr("History waiting: %1. The last reports are kept in memory and written "
                     "when the file answers.")
                      .arg(reason));
        return;
    }
    if (failure == HistoryStore::Failure::Damaged) {
        const QString aside = HistoryFile::setAside(m_path, QDate::currentDate());
        // With no name from setAside(), or a new file that does not open either, control falls
        // through to the refusal below.
        if (!aside.isEmpty() && openStore()) {
            qCWarning(lcHistory).noquote() << m_path << "set aside as" << aside << ":" << reason;
            setNotice(tr("History begun anew: the file could not be used (%1); it was set aside "
                         "as %2.")
                          .arg(reason, QFileInfo(aside).fileName()));
            return;
        }
    }
    m_refused = true;
    m_waitingJobs.clear();
    Q_EMIT failed(reason);
}

void HistoryWorker::record(const std::shared_ptr<const ReportSnapshot> &snapshot,
                           AlertSettings alerts) {
    if (m_refused)
        return;
    m_waitingJobs.push_back(Job{snapshot, alerts});
    // With four reports waiting, a fifth pushes out the oldest.
    while (m_waitingJobs.size() > ReportsKept)
        m_waitingJobs.pop_front();
    writeWaiting();
}

void HistoryWorker::writeWaiting() {
    // A file set aside gives one more try with the new file; one that waits, none until the
    // next report.
    int failuresLeft = 2;
    while (!m_waitingJobs.empty()) {
        if (!ready())
            return;
        if (!keep(m_waitingJobs.front(), m_waitingJobs.size() == 1)) {
            handleFailure();
            if (m_waiting || --failuresLeft == 0)
                return;
            continue;
        }
        // A job leaves the queue only once keep() has succeeded; after a passing failure it is
        // still at the front for the next try.
        m_waitingJobs.pop_front();
    }
    // The notice is cleared only if a wait was under way, so ordinary writes leave other notices
    // standing.
    if (std::exchange(m_waiting, false))
        setNotice(QString());
}

bool HistoryWorker::keep(const Job &job, bool last) {
    const ReportSnapshot &snapshot = *job.snapshot;
    const int written = m_store->write(snapshot);
    if (written < 0)
        return false;
    // A pass that fails leaves the samples written; it is tried again after the next report.
    if (!m_store->compact())
        return false;
    // Of three waiting jobs the first two end here, stored but without trends or alerts; only the
    // newest report is shown.
    if (!last)
        return true;
    std::optional<TrendTable> trends = m_store->trends(snapshot, snapshot.time);
    if (!trends)
        return false;
    if (job.alerts.enabled && !judgeAlerts(snapshot, job.alerts.factor))
        return false;
    // Set after judgeAlerts(), which needs the time of the report before this one; set earlier, it
    // would compare the report with itself.
    m_lastReport.insert(snapshot.account, snapshot.time);
    qCDebug(lcHistory) << "report kept:" << written << "samples of" << snapshot.rowCount()
                       << "rows";
    SharedTrendTable table = std::make_shared<const TrendTable>(std::move(*trends));
    m_sentTables.push_back(table);
    // The tree has had the table before the last one for a report's time: it holds the last.
    constexpr size_t TablesKept = 2;
    if (m_sentTables.size() > TablesKept)
        m_sentTables.pop_front();
    Q_EMIT recorded(written, std::move(table));
    return true;
}

void HistoryWorker::forget() {
    m_waitingJobs.clear();
    if (m_store && m_store->isOpen() && m_store->forget()) {
        Q_EMIT forgotten();
        return;
    }
    // Whatever the file is, forgetting it removes it.
    m_store.reset();
    if (!HistoryFile::remove(m_path)) {
        m_refused = true;
        Q_EMIT failed(tr("cannot remove %1").arg(m_path));
        return;
    }
    // The refusal must be lifted before ready(), which otherwise returns false without trying to
    // open a store.
    m_refused = false;
    m_waiting = false;
    setNotice(QString());
    if (!ready())
        return;
    Q_EMIT forgotten();
}

bool HistoryWorker::judgeAlerts(const ReportSnapshot &snapshot, int factor) {
    // Eight days and an hour, 694800 seconds back from the report.
    constexpr qint64 Span = 8 * 24 * 3600 + 3600;
    // An account has no entry until keep() has finished a report for it in this worker's lifetime;
    // the rule then gets no last time.
    const auto last = m_lastReport.constFind(snapshot.account);
    const std::optional<qint64> lastReport =
        last == m_lastReport.constEnd() ? std::nullopt : std::optional<qint64>(*last);
    const auto keys = HistoryStore::keysOf(snapshot);
    QStringList texts;
    for (size_t s = 0; s < snapshot.sites.size(); ++s) {
        const ReportSnapshot::Site &site = snapshot.sites[s];
        // Sites without rows are passed over before their first key is asked for.
        if (site.rows.empty())
            continue;
        const auto samples = m_store->samples(snapshot.account, keys[s].front(),
                                              snapshot.time - Span, snapshot.time);
        if (!samples)
            return false;
        std::vector<AlertRule::Point> points;
        points.reserve(samples->size());
        // A sample without its first number gives no point; it does not count as zero.
        for (const HistorySample &sample : *samples)
            if (sample.numbers[0])
                points.push_back({sample.time, *sample.numbers[0]});
        const auto alert = AlertRule::judge(site.name, points, lastReport, snapshot.time, factor,
                                            tr("page views"));
        if (alert && m_throttle.allow(site.name, alert->kind, snapshot.time))
            texts << alert->text;
    }
    // All texts go out in one signal, and a store failure in the loop returns before it.
    if (!texts.isEmpty())
        Q_EMIT alertsRaised(texts);
    return true;
}
