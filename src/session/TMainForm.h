#pragma once

#include "session/OneWarningAtATime.h"
#include "session/ReportPage.h"
#include "session/ServiceLinks.h"
#include "session/SessionView.h"
#include "session/SessionWorkflow.h"
#include "session/TrayPresence.h"
#include "settings/IniSettings.h"
#include "settings/Preferences.h"
#include "shell/TrayIcon.h"

#include <QIcon>
#include <QMainWindow>
#include <functional>
#include <memory>

class Browser;
class CredentialStore;
class Dialogs;
class HttpTransport;
class NetworkStatus;
class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class AutoUpgrader;
class DesktopAlert;
class DesktopNotifications;
class HistoryController;
class ProgressWindow;
class ReportAnnouncer;
class SavedPassword;
class SettingsPage;
class SleepWatcher;
class TCommunicatorForm;
class TrayHostWatcher;
class TTreeViewForm;

namespace Ui {
class MainForm;
}

// The main window: the view of the session. Its controls, look, pages, status panels,
// progress window, links, About and export; the session itself is SessionWorkflow's, the tray
// TrayPresence's, the Settings page's commands SettingsPage's. The members named as in the
// original design (Login, JvTimer, ReportCount ...) forward to their owners, so that the code
// reads against that design.
class TMainForm : public QMainWindow, public SessionView {
    Q_OBJECT

public:
    // The real parts the window works with; all outlive the window.
    struct Parts {
        Dialogs &dialogs;
        Browser &browser;
        CredentialStore &credentials;
        HttpTransport &http;
        QString settingsPath; // full path of "vantiro.ini"
        QIcon icon;           // the program's picture
        bool startHidden = false;
        // The update checker, configured by the window; none where updates are not offered.
        AutoUpgrader *upgrader = nullptr;
        // Whether a tray host runs right now; the real one asks the desktop.
        std::function<bool()> trayAvailable = &TrayIcon::isAvailable;
        // Whether the network is there; none: taken as there.
        NetworkStatus *network = nullptr;
        // When the machine wakes up from sleep; none: never.
        SleepWatcher *sleepWatcher = nullptr;
        // The desktop's notification server; none where only the program's own alert is used.
        DesktopNotifications *notifications = nullptr;
        // Tells when a tray host comes up after the start; none where nobody watches.
        TrayHostWatcher *trayHosts = nullptr;
        // The user's autostart folder; the XDG one when empty.
        QString autostartFolder;
        // Where the settings went and why, for the user once the window shows; often empty.
        QString settingsNotice;
    };

private:
    // Declared first: the forwards below refer to them.
    OneWarningAtATime m_boxes;
    IniSettings m_settings;
    Preferences m_preferences{m_settings};
    std::unique_ptr<SessionWorkflow> m_workflow;

public:
    explicit TMainForm(const Parts &parts, QWidget *parent = nullptr);
    ~TMainForm() override;

    SessionWorkflow &workflow() { return *m_workflow; }

    // The session (SessionWorkflow), under the original design's names.
    void Login() { m_workflow->Login(); }
    void BtnLoginClick() { Login(); }
    void GetSummaryReport() { m_workflow->GetSummaryReport(); }
    void BtnRefreshClick() { m_workflow->BtnRefreshClick(); }
    void JvTimerTimer() { m_workflow->JvTimerTimer(); }
    void LoginTimerTimer() { m_workflow->LoginTimerTimer(); }
    void Logout() { m_workflow->Logout(); }
    void BtnLogoutClick() { m_workflow->BtnLogoutClick(); }
    void ProgressDialogProgress() { m_workflow->ProgressDialogProgress(); }
    void resumedFromSleep() { m_workflow->resumedFromSleep(); }
    void networkChanged() { m_workflow->networkChanged(); }
    void retryNow() { m_workflow->retryNow(); }
    bool networkKnownDown() const { return m_workflow->networkKnownDown(); }
    void LoadXMLHeader() { m_workflow->LoadXMLHeader(); }
    void LoadXMLData() { m_workflow->LoadXMLData(); }
    void DoLogout() { m_workflow->DoLogout(); }
    void FailedToConnect() { m_workflow->FailedToConnect(); }
    void SaveSettings() { m_workflow->SaveSettings(); }
    void SaveSettingsAndQuit() { m_workflow->SaveSettingsAndQuit(); }
    void Exit1Click() { m_workflow->Exit1Click(); }
    void endSession() { m_workflow->endSession(); }
    bool isTerminating() const { return m_workflow->isTerminating(); }
    TCommunicatorForm &CommunicatorForm() { return m_workflow->CommunicatorForm(); }
    XmlDocument &XMLDoc() { return m_workflow->XMLDoc(); }
    QTimer &JvTimer() { return m_workflow->JvTimer(); }
    QTimer &LoginTimer() { return m_workflow->LoginTimer(); }
    QTimer &RetryTimer() { return m_workflow->RetryTimer(); }
    bool &AutoLogin = m_workflow->AutoLogin;
    bool &AutoRefresh = m_workflow->AutoRefresh;
    bool &SummaryAlert = m_workflow->SummaryAlert;
    bool &AutoUpdateCheck = m_workflow->AutoUpdateCheck;
    int &ReportCount = m_workflow->ReportCount;
    bool &UpdateCheckArmed = m_workflow->UpdateCheckArmed;
    QString &ExitMarker = m_workflow->ExitMarker;

    // The tray (TrayPresence): Maximize1 of the tray menu restores, Minimize1 hides.
    void MinimizeToTray() { m_tray->MinimizeToTray(); }
    void RestoreFromTray() { m_tray->RestoreFromTray(); }
    bool InTray() const { return m_tray->InTray(); }
    bool trayAvailable() const { return m_tray->trayAvailable(); }
    void Maximize1Click() { RestoreFromTray(); }
    void Minimize1Click() { MinimizeToTray(); }
    TrayIcon &trayIcon() { return m_tray->icon(); }
    void showAtStart(bool hiddenRequested) { m_tray->showAtStart(hiddenRequested); }
    void comeForward() { m_tray->comeForward(); }
    void showWindowOnRequest(const QString &token) { m_tray->showOnRequest(token); }

    // The Settings page (SettingsPage).
    void BtnSavePreferencesClick();
    // Both account fields filled: Login is offered (never withdrawn here).
    void EnableLogin();
    void TxtPasswordKeyPress(int key);
    // Enter in the user name.
    void TxtUsernameEnter();

    // The General Summary page's tab was chosen.
    void PageControlChange();
    void DesktopAlertMessageClick() { m_tray->showFromAlert(); }
    // The service's pages (ServiceLinks).
    void Support1Click() { m_links->openSupport(); }
    void UserForum1Click() { m_links->openForum(); }
    void BtnVantiroClick() { m_links->openVantiro(); }
    void About1Click() { m_links->showAbout(this); }
    void Update1Click();
    void AboutDialogCustomClick() { m_links->openCompanyPage(); }
    // The update's hand-over runs: end at once, without logout and without saving.
    void endForUpdate();
    // The event loop has ended: no timer, update check or network wait starts anything more.
    void stopActivity();
    // The program ends: the window, the progress window and the tray icon go away at once.
    void hideAll();

    // The General Summary page's tree, made now if no report has been shown yet.
    TTreeViewForm &TreeViewForm();
    // The tree, or none before the first report; asking makes nothing.
    const TTreeViewForm *shownReport() const { return m_reportPage->shownTree(); }
    ProgressWindow &ProgressDialog() { return *m_progressDialog; }
    DesktopAlert &desktopAlert() { return *m_desktopAlert; }
    ReportAnnouncer &announcer() { return *m_announcer; }
    HistoryController &history() { return *m_history; }

    // SessionView
    QString accountName() const override;
    QString password() const override;
    bool hiddenInTray() const override { return InTray(); }
    void sendToTray() override { MinimizeToTray(); }
    void storeLayout() override;
    void storeWindowPreferences() override;
    void loadReport(XmlDocument &document, int &reportCount, bool alert) override;
    void showReportPage() override;
    void showSettingsPage(bool focusAccount) override;
    void emptyReport() override;
    void hideReport() override;

Q_SIGNALS:
    // The program is to end once control returns to the event loop.
    void quitRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void createStatusPanels();
    void connectControls();
    void connectWorkflow();
    void connectTrayMenu();
    // Ctrl+Q (or the desktop's Quit keys) for Exit.
    void createShortcuts();
    void createViewMenu();
    // The keyboard starts in the user name, or in the password when a user name is known.
    void focusAccountField();
    void savedPasswordKnown(const QString &password);
    // The one place that shows the session's state: tool buttons, status panel 0, the tray.
    void showState(SessionState state);
    void setStatusPanel(int panel, const QString &text);
    void setBusyCursor(bool busy);
    void activatePage(QWidget *page);
    void configureUpdateChecker();
    // Runs handler as a user command whenever sender emits signal.
    template <typename Sender, typename Signal, typename Handler>
    void bindCommand(Sender *sender, Signal signal, Handler handler);

    Dialogs &m_dialogs;
    std::unique_ptr<Ui::MainForm> ui;
    std::unique_ptr<TrayPresence> m_tray;
    std::unique_ptr<ProgressWindow> m_progressDialog;
    std::unique_ptr<DesktopAlert> m_desktopAlert;
    std::unique_ptr<ReportAnnouncer> m_announcer;
    std::unique_ptr<HistoryController> m_history;
    std::unique_ptr<ServiceLinks> m_links;
    std::unique_ptr<SavedPassword> m_savedPassword;
    std::unique_ptr<ReportPage> m_reportPage;
    std::unique_ptr<SettingsPage> m_settingsPage;
    QLabel *m_statusPanels[3] = {};
    QProgressBar *ProgressBar = nullptr;
    QMenu *m_viewMenu = nullptr;
    QAction *m_refresh = nullptr;
    QAction *m_retryNow = nullptr;
    QString m_settingsNotice;
    AutoUpgrader *m_upgrader;
    SessionState m_shownState = SessionState::NotConnected;
    bool m_busyCursor = false;
};
