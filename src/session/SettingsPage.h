#pragma once

#include <QObject>
#include <QString>

class Dialogs;
class HistoryController;
class Preferences;
class ReportAnnouncer;
class ReportPage;
class SessionWorkflow;

namespace Ui {
class MainForm;
}

// The Settings page's commands: the Preferences group's check boxes and its Save, start at
// login, and the history's group (keep, forget, smart alerts).
class SettingsPage : public QObject {
    Q_OBJECT

public:
    struct Parts {
        Ui::MainForm &ui;
        Preferences &preferences;
        Dialogs &dialogs;
        SessionWorkflow &workflow;
        ReportAnnouncer &announcer;
        HistoryController &history;
        ReportPage &reportPage;
        // The user's autostart folder; the XDG one when empty.
        QString autostartFolder;
    };

    explicit SettingsPage(const Parts &parts, QObject *parent = nullptr);

    // Start-up: the check boxes from the preferences in force.
    void showPreferences();
    void BtnSavePreferencesClick();
    // Writes the page's own preference (desktop notifications); throws as the file does.
    void storePreferences();

    bool UseDesktopNotifications = false;

private:
    void connectHistory();
    void applyStartAtLogin(bool wanted);
    void KeepHistoryToggled(bool keep);
    void BtnForgetHistoryClick();
    void historyAlertSettingsChanged();
    template <typename Sender, typename Signal, typename Handler>
    void bindCommand(Sender *sender, Signal signal, Handler handler);

    Ui::MainForm &m_ui;
    Preferences &m_preferences;
    Dialogs &m_dialogs;
    SessionWorkflow &m_workflow;
    ReportAnnouncer &m_announcer;
    HistoryController &m_history;
    ReportPage &m_reportPage;
    QString m_autostartFolder;
    bool m_notificationsChosen = false;
    bool m_alertOnlyOnChange = false;
    // The file holds the choice: switched on now or once before.
    bool m_alertOnlyOnChangeStored = false;
};
