/*
 * Ties the report tree, the status bar and the chart window to the recorder. A loaded report goes
 * from the tree's model through the snapshot taker to the recorder, and the recorder's answers
 * come back as signals that fill the trend column, the status line or the alert signal. The
 * recorder is made on first use, so settings that arrive earlier wait in members until then.
 * Whether the history is kept is asked again along the way, since the setting can change while a
 * report is being taken or written.
 */
#include "history/HistoryController.h"

#include "history/HistoryRecorder.h"
#include "history/HistoryStore.h"
#include "history/ReportSnapshotTaker.h"
#include "history/TrendChartWindow.h"
#include "report/ReportTreeModel.h"
#include "report/TTreeViewForm.h"

#include <QDateTime>
#include <QLabel>
#include <QStatusBar>
#include <QTreeView>

HistoryController::HistoryController(const QString &path, QStatusBar *statusBar, QObject *parent,
                                     Clock clock)
    : QObject(parent)
    , m_path(path)
    , m_clock(clock ? std::move(clock) : Clock(&QDateTime::currentSecsSinceEpoch))
    , m_statusLabel(new QLabel(statusBar))
    , m_taker(new ReportSnapshotTaker(this)) {
    connect(m_taker, &ReportSnapshotTaker::taken, this,
            [this](const std::shared_ptr<const ReportSnapshot> &snapshot) {
                // The taker works a few sites at a time, so the history may have been switched off
                // since reportLoaded() started it.
                if (m_keep)
                    recorderMadeNow().record(snapshot);
            });
    m_statusLabel->setObjectName(QStringLiteral("HistoryStatus"));
    if (statusBar)
        statusBar->addPermanentWidget(m_statusLabel);
    m_statusLabel->hide();
}

HistoryController::~HistoryController() {
    // The chart window is made without a parent that would delete it; the pointer is null if the
    // user has closed it already.
    if (m_chart)
        delete m_chart;
}

HistoryRecorder &HistoryController::recorderMadeNow() {
    if (!m_recorder) {
        m_recorder = std::make_unique<HistoryRecorder>(m_path);
        connect(m_recorder.get(), &HistoryRecorder::trendsReady, this,
                &HistoryController::applyTrends);
        connect(m_recorder.get(), &HistoryRecorder::switchedOff, this,
                &HistoryController::showSwitchedOff);
        connect(m_recorder.get(), &HistoryRecorder::noticeChanged, this,
                &HistoryController::showLine);
        connect(m_recorder.get(), &HistoryRecorder::forgotten, this,
                [this] { showLine(QString()); });
        connect(m_recorder.get(), &HistoryRecorder::alertsRaised, this,
                [this](const QStringList &texts) {
                    Q_EMIT alertRaised(texts.join(QStringLiteral("\n")));
                });
        // Settings given before the recorder existed reach it here; without these calls it would
        // run with its own defaults, enabled and without alerts.
        m_recorder->setEnabled(m_keep);
        m_recorder->setAlerts(m_alerts, m_alertFactor);
    }
    return *m_recorder;
}

void HistoryController::setKeepHistory(bool keep) {
    m_keep = keep;
    if (m_recorder)
        m_recorder->setEnabled(keep);
    if (m_tree) {
        m_tree->VST()->setColumnHidden(ReportTreeModel::TrendColumn, !keep);
        if (!keep)
            m_tree->model()->setTrends({});
    }
}

void HistoryController::setAlerts(bool enabled, int factor) {
    m_alerts = enabled;
    m_alertFactor = factor;
    if (m_recorder)
        m_recorder->setAlerts(enabled, factor);
}

void HistoryController::attach(TTreeViewForm *tree) {
    m_tree = tree;
    if (!tree)
        return;
    // The setting may have come before the tree, when setKeepHistory() had no column to hide.
    tree->VST()->setColumnHidden(ReportTreeModel::TrendColumn, !m_keep);
    // A tree attached twice would otherwise ask for the chart twice on each request.
    connect(tree, &TTreeViewForm::trendRequested, this, &HistoryController::showChart,
            Qt::UniqueConnection);
}

void HistoryController::reportLoaded(const QString &account) {
    if (!m_keep || !m_tree)
        return;
    m_account = account;
    recorderMadeNow();
    m_taker->start(*m_tree->model(), account, m_clock());
}

void HistoryController::forget() {
    recorderMadeNow().forget();
    if (m_tree)
        m_tree->model()->setTrends({});
}

void HistoryController::applyTrends(SharedTrendTable trends) {
    if (m_tree && m_keep)
        m_tree->model()->setTrends(std::move(trends));
}

void HistoryController::showLine(const QString &text) {
    m_statusLabel->setText(text);
    m_statusLabel->setToolTip(text.isEmpty() ? QString() : text + u'\n' + m_path);
    m_statusLabel->setVisible(!text.isEmpty());
}

void HistoryController::showSwitchedOff(const QString &reason) {
    showLine(tr("History off: %1. \"Forget history\" begins a new one.").arg(reason));
    if (m_tree)
        m_tree->model()->setTrends({});
    Q_EMIT switchedOff(reason);
}

TrendChartWindow *HistoryController::chartWindow() const {
    return m_chart;
}

void HistoryController::showChart(const QString &site, int sitePlace, const QString &row,
                                  int rowPlace) {
    if (!m_keep)
        return;
    if (!m_chart) {
        m_chart = new TrendChartWindow(m_path);
        // Closing the window deletes it and m_chart, a QPointer, turns null, so the next request
        // makes a new one; while it is open, requests reuse it.
        m_chart->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_chart->showSeries(m_account, HistorySeriesKey{site, row, sitePlace, rowPlace}, m_clock());
    m_chart->show();
    m_chart->raise();
    m_chart->activateWindow();
}
