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
// thins old samples and works out the trends. Failures heal where they can: a report the file
// cannot take now (locked by another program, a full disk) waits in memory with the few before
// it and is written at the next report; a damaged or foreign file is set aside and a new one
// begun. A file it must leave alone (a newer layout, a symbolic link) switches the history off
// until the user forgets it.
class HistoryWorker : public QObject {
    Q_OBJECT

public:
    // Reports kept in memory while the file does not answer; older ones are let go.
    static constexpr size_t ReportsKept = 4;

    HistoryWorker(const QString &path, int busyTimeoutMs);
    ~HistoryWorker() override;

    // Smart alerts: off, or on with their factor.
    struct AlertSettings {
        bool enabled = false;
        int factor = AlertRule::DefaultFactor;
    };

    void record(const std::shared_ptr<const ReportSnapshot> &snapshot, AlertSettings alerts);
    void forget();

Q_SIGNALS:
    void recorded(int samples, SharedTrendTable trends);
    void forgotten();
    // The alerts the report gave, in words.
    void alertsRaised(const QStringList &texts);
    // The history is off until forgotten.
    void failed(const QString &reason);
    // What the history had to do or waits for, in a sentence; empty once that has passed.
    void noticeChanged(const QString &text);

private:
    struct Job {
        std::shared_ptr<const ReportSnapshot> snapshot;
        AlertSettings alerts;
    };

    bool ready();
    bool openStore();
    void writeWaiting();
    // false when the store failed.
    bool keep(const Job &job, bool last);
    void handleFailure();
    void setNotice(const QString &text);
    // false when the store failed.
    bool judgeAlerts(const ReportSnapshot &snapshot, int factor);

    QString m_path;
    int m_busyTimeoutMs;
    std::unique_ptr<HistoryStore> m_store;
    bool m_refused = false;
    QString m_notice;
    bool m_waiting = false;
    std::deque<Job> m_waitingJobs;
    AlertThrottle m_throttle;
    QHash<QString, qint64> m_lastReport; // by account
    // The last tables sent, so that the one the tree lets go of is freed on this thread: a
    // table holds a list for each of the report's rows, and freeing them freezes the window.
    std::deque<SharedTrendTable> m_sentTables;
};
