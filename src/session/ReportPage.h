#pragma once

#include "core/ExportFolder.h"

#include <QObject>
#include <QString>

class Dialogs;
class HistoryController;
class IniSettings;
class QMenu;
class ReportAnnouncer;
class TrayIcon;
class TTreeViewForm;
class XmlDocument;

namespace Ui {
class MainForm;
}

// The General Summary page: its tree, made when the first report arrives, the report loaded
// into it and announced, its tab, and the export of what it shows.
class ReportPage : public QObject {
    Q_OBJECT

public:
    struct Parts {
        Ui::MainForm &ui;
        IniSettings &settings;
        Dialogs &dialogs;
        HistoryController &history;
        ReportAnnouncer &announcer;
        TrayIcon &tray;
        // The window's View menu, which gets the report's orders once there is a report.
        QMenu &viewMenu;
    };

    explicit ReportPage(const Parts &parts, QObject *parent = nullptr);

    // The tree, made now if no report has been shown yet.
    TTreeViewForm &tree();
    // The tree, or none before the first report.
    const TTreeViewForm *shownTree() const { return m_tree; }
    // Loads a summary into the tree (reportCount 0 builds it anew), stamps the tray and the
    // history, announces it when alert is true; the status text of the load comes back.
    QString load(XmlDocument &document, int &reportCount, bool alert, const QString &account);
    void show();
    void empty();
    void hide();
    // File > Export Report...: the whole report as a CSV file, written as a whole or not at all.
    void exportReport();
    // The report's alert only when its numbers or sites differ from the report before.
    void setAlertOnlyOnChange(bool only) { m_alertOnlyOnChange = only; }

private:
    void updateExportCommand();

    Ui::MainForm &m_ui;
    IniSettings &m_settings;
    Dialogs &m_dialogs;
    HistoryController &m_history;
    ReportAnnouncer &m_announcer;
    TrayIcon &m_tray;
    QMenu &m_viewMenu;
    TTreeViewForm *m_tree = nullptr;
    ExportFolder m_exportFolder;
    bool m_alertOnlyOnChange = false;
    // The report before's hash (ReportLoader::Outcome::fingerprint).
    size_t m_lastFingerprint = 0;
};
