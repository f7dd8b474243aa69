#include "session/ReportPage.h"

#include "core/Dialogs.h"
#include "history/HistoryController.h"
#include "report/ReportExport.h"
#include "report/ReportLoader.h"
#include "report/ReportTreeModel.h"
#include "report/TTreeViewForm.h"
#include "shell/ReportAnnouncer.h"
#include "shell/TrayIcon.h"
#include "ui_MainForm.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QStandardPaths>

ReportPage::ReportPage(const Parts &parts, QObject *parent)
    : QObject(parent)
    , m_ui(parts.ui)
    , m_settings(parts.settings)
    , m_dialogs(parts.dialogs)
    , m_history(parts.history)
    , m_announcer(parts.announcer)
    , m_tray(parts.tray)
    , m_viewMenu(parts.viewMenu) {
    // The page is made when the first report arrives: it stays hidden until then, and making
    // it is a noticeable part of the start. Exporting needs that report.
    m_ui.ExportReportAction->setEnabled(false);
    m_ui.PageControl->setTabVisible(m_ui.PageControl->indexOf(m_ui.TabTreeView), false);
}

TTreeViewForm &ReportPage::tree() {
    if (m_tree)
        return *m_tree;
    m_tree = new TTreeViewForm(
        m_settings, [this](const QString &message) { m_dialogs.error(message); }, m_ui.TabTreeView);
    m_tree->hide();
    m_ui.TabTreeView->layout()->addWidget(m_tree);
    m_tree->show();
    m_tree->clear();
    // Exporting needs a report to export.
    ReportTreeModel *model = m_tree->model();
    connect(model, &QAbstractItemModel::modelReset, this, &ReportPage::updateExportCommand);
    connect(model, &QAbstractItemModel::rowsInserted, this, &ReportPage::updateExportCommand);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &ReportPage::updateExportCommand);
    updateExportCommand();
    m_history.attach(m_tree);
    // The report's orders from the keyboard too.
    m_viewMenu.addSeparator();
    m_viewMenu.addActions(m_tree->orderActions());
    return *m_tree;
}

void ReportPage::updateExportCommand() {
    m_ui.ExportReportAction->setEnabled(m_tree->model()->rowCount() > 0);
}

QString ReportPage::load(XmlDocument &document, int &reportCount, bool alert,
                         const QString &account) {
    ReportLoader loader(tree(), m_settings);
    const ReportLoader::Outcome outcome = loader.load(document, reportCount, alert);
    m_tray.setState({m_tray.state().connection, {}, QDateTime::currentDateTime()});
    m_history.reportLoaded(account);
    const bool changed = reportCount == 1 || outcome.fingerprint != m_lastFingerprint;
    m_lastFingerprint = outcome.fingerprint;
    if (outcome.alertText && (changed || !m_alertOnlyOnChange))
        m_announcer.announce(*outcome.alertText);
    return outcome.statusText;
}

void ReportPage::show() {
    tree();
    m_ui.PageControl->setTabVisible(m_ui.PageControl->indexOf(m_ui.TabTreeView), true);
    m_tree->show();
}

void ReportPage::empty() {
    if (m_tree)
        m_tree->clear();
}

void ReportPage::hide() {
    if (m_tree)
        m_tree->hide();
}

void ReportPage::exportReport() {
    const QString path =
        m_dialogs.saveFileName(tr("Export Report"), m_exportFolder.folder(),
                               tr("General Summary.csv"), tr("CSV files (*.csv);;All files (*)"));
    if (path.isEmpty())
        return;
    m_exportFolder.used(path);
    const QString failure = ReportExport::writeFile(path, ReportExport::csv(*tree().model()));
    if (!failure.isEmpty())
        m_dialogs.warning(tr("The report could not be written to %1: %2.")
                              .arg(QDir::toNativeSeparators(path), failure));
}
