#pragma once

#include "history/AlertRule.h"
#include "report/RowTrend.h"

#include <memory>

#include <QObject>
#include <QString>
#include <QStringList>

class HistoryWorker;
class QThread;
class ReportTreeModel;
struct ReportSnapshot;

// Keeps every report in the history, off the GUI thread: record() takes the tree's records
// (shared, not copied) and hands them to the history's thread, which writes them in one
// transaction and answers with the trends (trendsReady). The file is opened with the first
// report, after the window's first frame.
//
// A file that cannot be used (damaged, locked by another program, of a newer layout, a full
// disk) never stops a report: the history switches itself off for the run and says why once
// (switchedOff), and records nothing more.
class HistoryRecorder : public QObject {
    Q_OBJECT

public:
    explicit HistoryRecorder(const QString &path, int busyTimeoutMs = 2000,
                             QObject *parent = nullptr);
    // Waits for the write in progress.
    ~HistoryRecorder() override;

    QString path() const { return m_path; }
    bool isEnabled() const { return m_enabled; }
    // Switched on or off by the user; off, nothing is recorded (what is kept stays).
    void setEnabled(bool enabled);
    bool isSwitchedOff() const { return m_switchedOff; }

    // Smart alerts (off by default): judged on the history's thread after each report.
    void setAlerts(bool enabled, int factor);

    // Keeps the report in model, loaded at time (seconds since the epoch), under account.
    void record(const ReportTreeModel &model, const QString &account, qint64 time);
    // Keeps a report taken before (ReportSnapshotTaker).
    void record(const std::shared_ptr<const ReportSnapshot> &snapshot);
    // Deletes everything kept.
    void forget();

Q_SIGNALS:
    void trendsReady(SharedTrendTable trends);
    void recorded(int samples);
    void forgotten();
    void switchedOff(const QString &reason);
    void alertsRaised(const QStringList &texts);

private:
    void workerFailed(const QString &reason);

    QString m_path;
    QThread *m_thread;
    HistoryWorker *m_worker;
    bool m_enabled = true;
    bool m_switchedOff = false;
    bool m_alerts = false;
    int m_alertFactor = AlertRule::DefaultFactor;
};
