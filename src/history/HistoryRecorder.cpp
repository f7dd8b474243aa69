/*
 * Passes reports to a HistoryWorker on a thread of its own and turns its answers into signals on
 * the recorder's thread. Calls go over as queued invocations, so the worker runs them in the order
 * they were made. The flags are read and written only on the recorder's side and need no lock. A
 * failure sets the switched-off flag, and the worker's answer to forget() clears it.
 */
#include "history/HistoryRecorder.h"

#include "history/HistoryLog.h"
#include "history/HistoryWorker.h"
#include "history/ReportSnapshot.h"

#include <QThread>

HistoryRecorder::HistoryRecorder(const QString &path, int busyTimeoutMs, QObject *parent)
    : QObject(parent)
    , m_path(path)
    , m_thread(new QThread(this))
    , m_worker(new HistoryWorker(path, busyTimeoutMs)) {
    m_thread->setObjectName(QStringLiteral("history"));
    // The worker is made without a parent because an object with one cannot be moved to another
    // thread; deleteLater() on finished takes the parent's place.
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &HistoryWorker::recorded, this, [this](int samples, SharedTrendTable trends) {
        ++m_answers;
        if (m_switchedOff)
            return;
        Q_EMIT recorded(samples);
        if (m_enabled)
            Q_EMIT trendsReady(std::move(trends));
    });
    connect(m_worker, &HistoryWorker::forgotten, this, [this] {
        m_switchedOff = false;
        Q_EMIT forgotten();
    });
    connect(m_worker, &HistoryWorker::noticeChanged, this, &HistoryRecorder::noticeChanged);
    connect(m_worker, &HistoryWorker::alertsRaised, this, [this](const QStringList &texts) {
        if (m_enabled && m_alerts && !m_switchedOff)
            Q_EMIT alertsRaised(texts);
    });
    connect(m_worker, &HistoryWorker::failed, this, &HistoryRecorder::workerFailed);
    m_thread->start(QThread::LowPriority);
}

HistoryRecorder::~HistoryRecorder() {
    m_thread->quit();
    // Destroying a QThread that still runs aborts the program, so its end is awaited before the
    // child objects go.
    m_thread->wait();
}

void HistoryRecorder::setEnabled(bool enabled) {
    m_enabled = enabled;
}

void HistoryRecorder::setAlerts(bool enabled, int factor) {
    m_alerts = enabled;
    m_alertFactor = factor;
}

void HistoryRecorder::record(const ReportTreeModel &model, const QString &account, qint64 time) {
    if (!m_enabled || m_switchedOff)
        return;
    record(std::make_shared<const ReportSnapshot>(ReportSnapshot::of(model, account, time)));
}

void HistoryRecorder::record(const std::shared_ptr<const ReportSnapshot> &snapshot) {
    if (!m_enabled || m_switchedOff)
        return;
    // The settings are copied now, on this thread; a later setAlerts() applies from the next
    // report on.
    const HistoryWorker::AlertSettings alerts{m_alerts, m_alertFactor};
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, snapshot, alerts] { worker->record(snapshot, alerts); },
        Qt::QueuedConnection);
}

void HistoryRecorder::forget() {
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker] { worker->forget(); }, Qt::QueuedConnection);
}

void HistoryRecorder::workerFailed(const QString &reason) {
    ++m_answers;
    // The failure is counted as an answer each time, but announced only on the change from on to
    // off.
    if (std::exchange(m_switchedOff, true))
        return;
    qCWarning(lcHistory).noquote() << "history switched off:" << reason;
    Q_EMIT switchedOff(reason);
}
