#pragma once

#include "history/AlertThrottle.h"
#include "history/HistoryStore.h"
#include "history/ReportSnapshot.h"
#include "report/RowTrend.h"

#include <QObject>
#include <QStringList>
#include <deque>
#include <memory>

// The history's side of its thread: opens the store at its first job, writes each report,
// thins old samples and works out the trends. After a failure it does nothing more.
class HistoryWorker : public QObject {
    Q_OBJECT

public:
    HistoryWorker(const QString &path, int busyTimeoutMs);
    ~HistoryWorker() override;

    // Smart alerts: off, or on with their factor.
    struct AlertSettings {
        bool enabled = false;
        int factor = AlertRule::DefaultFactor;
    };

    void record(const std::shared_ptr<const ReportSnapshot> &snapshot, int utcOffset,
                AlertSettings alerts);
    void forget();

Q_SIGNALS:
    void recorded(int samples, SharedTrendTable trends);
    void forgotten();
    // The alerts the report gave, in words.
    void alertsRaised(const QStringList &texts);
    void failed(const QString &reason);

private:
    bool ready();
    void failWith(const QString &reason);
    // false when the store failed.
    bool judgeAlerts(const ReportSnapshot &snapshot, int factor);

    QString m_path;
    int m_busyTimeoutMs;
    std::unique_ptr<HistoryStore> m_store;
    bool m_failed = false;
    AlertThrottle m_throttle;
    QHash<QString, qint64> m_lastReport; // by account
    // The last tables sent, so that the one the tree lets go of is freed on this thread: a
    // table holds a list for each of the report's rows, and freeing them freezes the window.
    std::deque<SharedTrendTable> m_sentTables;
};
