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
// the history is not kept, opens the trend chart a row asks for, and says in one line of the
// status bar what the history had to do (a file set aside, a report waiting for the file, the
// history switched off); the line's tooltip holds the whole sentence and the file's place.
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
    // The status bar's history line; shown only while there is something to say.
    QLabel *statusLabel() const { return m_statusLabel; }
    TrendChartWindow *chartWindow() const;
    // The chart of the rowPlace-th row labelled row in the sitePlace-th site named site (the
    // history keeps each row of a report as a series of its own).
    void showChart(const QString &site, int sitePlace, const QString &row, int rowPlace);

Q_SIGNALS:
    void switchedOff(const QString &reason);
    // A smart alert, in words, for the desktop alert.
    void alertRaised(const QString &text);

private:
    HistoryRecorder &recorderMadeNow();
    void applyTrends(SharedTrendTable trends);
    void showSwitchedOff(const QString &reason);
    void showLine(const QString &text);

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
