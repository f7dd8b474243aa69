#pragma once

#include "history/HistoryStore.h"
#include "history/ReportSnapshot.h"
#include "report/RowTrend.h"

#include <QObject>
#include <memory>

// The history's side of its thread: opens the store at its first job, writes each report,
// thins old samples and works out the trends. After a failure it does nothing more.
class HistoryWorker : public QObject {
    Q_OBJECT

public:
    HistoryWorker(const QString &path, int busyTimeoutMs);
    ~HistoryWorker() override;

    void record(const std::shared_ptr<const ReportSnapshot> &snapshot, int utcOffset);
    void forget();

Q_SIGNALS:
    void recorded(int samples, SharedTrendTable trends);
    void forgotten();
    void failed(const QString &reason);

private:
    bool ready();
    void failWith(const QString &reason);

    QString m_path;
    int m_busyTimeoutMs;
    std::unique_ptr<HistoryStore> m_store;
    bool m_failed = false;
};
