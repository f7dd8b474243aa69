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
// A file that cannot be used never stops a report. What passes (a lock another program holds, a
// full disk) keeps the last reports in memory until the file answers; a damaged file is set
// aside and a new one begun; both say so in a sentence (noticeChanged). A file the history must
// leave alone (a newer layout, a symbolic link) switches it off until forgotten, said once
// (switchedOff).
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
    // Reports the history's thread has answered (kept, or found it cannot keep) so far.
    int answers() const { return m_answers; }

    // Smart alerts (off by default): judged on the history's thread after each report.
    void setAlerts(bool enabled, int factor);

    // Keeps the report in model, loaded at time (seconds since the epoch), under account.
    void record(const ReportTreeModel &model, const QString &account, qint64 time);
    // Keeps a report taken before (ReportSnapshotTaker).
    void record(const std::shared_ptr<const ReportSnapshot> &snapshot);
    // Deletes everything kept; a file the history was switched off for is removed, and the
    // history is on again with a new one.
    void forget();

Q_SIGNALS:
    void trendsReady(SharedTrendTable trends);
    void recorded(int samples);
    void forgotten();
    void switchedOff(const QString &reason);
    // What the history had to do or waits for; empty once that has passed.
    void noticeChanged(const QString &text);
    void alertsRaised(const QStringList &texts);

private:
    void workerFailed(const QString &reason);

    QString m_path;
    QThread *m_thread;
    HistoryWorker *m_worker;
    bool m_enabled = true;
    bool m_switchedOff = false;
    int m_answers = 0;
    bool m_alerts = false;
    int m_alertFactor = AlertRule::DefaultFactor;
};
