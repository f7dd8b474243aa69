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
    m_store.reset();
    Q_EMIT failed(reason);
}

void HistoryWorker::record(const std::shared_ptr<const ReportSnapshot> &snapshot, int utcOffset) {
    if (!ready())
        return;
    const int written = m_store->write(*snapshot);
    if (written < 0 || !m_store->compact(snapshot->time, utcOffset)) {
        failWith(m_store->lastError());
        return;
    }
    std::optional<TrendTable> trends = m_store->trends(*snapshot, snapshot->time);
    if (!trends) {
        failWith(m_store->lastError());
        return;
    }
    qCDebug(lcHistory) << "report kept:" << written << "samples of" << snapshot->rowCount()
                       << "rows";
    Q_EMIT recorded(written, std::make_shared<const TrendTable>(std::move(*trends)));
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
