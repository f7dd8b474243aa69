#pragma once

#include "history/AlertRule.h"
#include "report/RowTrend.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class HistoryRecorder;
class ReportSnapshotTaker;
class QLabel;
class QStatusBar;
class TTreeViewForm;
class TrendChartWindow;

// The history as the main window uses it: keeps each loaded report (through a HistoryRecorder
// made with the first one), puts the trends into the report tree, hides the trend column while
// the history is not kept, opens the trend chart a row asks for, and says in the status bar
// when the history had to be switched off for the run.
class HistoryController : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<qint64()>; // seconds since the epoch

    HistoryController(const QString &path, QStatusBar *statusBar, QObject *parent = nullptr,
                      Clock clock = {});
    ~HistoryController() override;

    QString path() const { return m_path; }
    void setKeepHistory(bool keep);
    // Smart alerts: off by default; factor N as AlertRule says.
    void setAlerts(bool enabled, int factor);
    // The tree the trends go into; made once per run.
    void attach(TTreeViewForm *tree);
    // A report of account was loaded into the attached tree. Its records are taken a few sites
    // at a time (ReportSnapshotTaker), then kept.
    void reportLoaded(const QString &account);
    // Deletes the history; the tree's trends go with it.
    void forget();

    // The recorder, once the first report made it.
    HistoryRecorder *recorder() const { return m_recorder.get(); }
    // The status bar's history line; shown only when the history is off for the run.
    QLabel *statusLabel() const { return m_statusLabel; }
    TrendChartWindow *chartWindow() const;
    // The chart of the occurrence-th row of that label in site (the history keeps repeated
    // labels as series of their own).
    void showChart(const QString &site, const QString &row, int occurrence = 1);

Q_SIGNALS:
    void switchedOff(const QString &reason);
    // A smart alert, in words, for the desktop alert.
    void alertRaised(const QString &text);

private:
    HistoryRecorder &recorderMadeNow();
    void applyTrends(SharedTrendTable trends);
    void showSwitchedOff(const QString &reason);

    QString m_path;
    Clock m_clock;
    bool m_keep = true;
    bool m_alerts = false;
    int m_alertFactor = AlertRule::DefaultFactor;
    QString m_account;
    QPointer<TTreeViewForm> m_tree;
    QLabel *m_statusLabel;
    ReportSnapshotTaker *m_taker;
    std::unique_ptr<HistoryRecorder> m_recorder;
    QPointer<TrendChartWindow> m_chart;
};
