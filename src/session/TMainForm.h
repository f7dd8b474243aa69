#pragma once

#include "response/XmlDocument.h"
#include "service/CommunicatorOwner.h"
#include "session/OneWarningAtATime.h"
#include "settings/IniSettings.h"
#include "shell/TrayIcon.h"

#include <QIcon>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

class Browser;
class CredentialStore;
class Dialogs;
class HttpTransport;
class NetworkStatus;
class QLabel;
class QProgressBar;
class AutoUpgrader;
class DesktopAlert;
class DesktopNotifications;
class ReportAnnouncer;
class TrayHostWatcher;
class HistoryController;
class ProgressWindow;
class SleepWatcher;
class TCommunicatorForm;
class TTreeViewForm;

namespace Ui {
class MainForm;
}

// The main window: start-up and shutdown, the user's commands, the two timers and the
// progress watchdog, and the dispatch of every service response.
class TMainForm : public QMainWindow, public CommunicatorOwner {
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
    };

    explicit TMainForm(const Parts &parts, QWidget *parent = nullptr);
    ~TMainForm() override;

    // Start-up and shutdown.
    void Login();
    // File > Export Report...: the whole report as a CSV file, written as a whole or not at all.
    void exportReport();
    void BtnLoginClick();
    void EnableLogin();
    void TxtPasswordKeyPress(int key);
    void BtnSavePreferencesClick();
    void SaveSettings();
    void SaveSettingsAndQuit();
    void Exit1Click();

    // Report requests, logout and timers.
    void GetSummaryReport();
    void BtnRefreshClick();
    void PageControlChange();
    void JvTimerTimer();
    void LoginTimerTimer();
    void Logout();
    void BtnLogoutClick();
    void ProgressDialogProgress();

    // Sleep and the network. While the network is known to be down, an automatic refresh
    // waits for it instead of failing, and so does the auto-login at start, for at most
    // NetworkWaitMs (the handler of NetworkWaitTimer then logs in all the same).
    static constexpr int NetworkWaitMs = 60000;
    void resumedFromSleep();
    void networkChanged();
    void NetworkWaitTimerTimer();
    QTimer &NetworkWaitTimer() { return m_networkWaitTimer; }
    bool networkKnownDown() const;

    // Response dispatch.
    void LoadXMLHeader();
    void LoadXMLData();
    void DesktopAlertMessageClick();

    // Links.
    void Support1Click();
    void UserForum1Click();
    void BtnVantiroClick();
    void About1Click();
    void Update1Click();
    void AboutDialogCustomClick();

    // Window to the tray and back.
    void MinimizeToTray();
    void RestoreFromTray();
    bool InTray() const { return m_inTray; }
    bool trayAvailable() const { return m_trayAvailable(); }
    void Maximize1Click();
    void Minimize1Click();
    TrayIcon &trayIcon() { return *m_trayIcon; }
    // Shows the window at start-up; a hidden start waits in the tray, or for a tray host to
    // come up, and shows the window minimised when none does.
    void showAtStart(bool hiddenRequested);
    // A second copy asked this one to come forward.
    void comeForward();
    // A second copy started with "--show", or the notification's action, asks for the window,
    // also from the tray; the token lets a Wayland compositor raise it.
    void showWindowOnRequest(const QString &activationToken);
    // The program ends: the window, the progress window and the tray icon go away at once.
    void hideAll();

    // CommunicatorOwner
    void HTTPDone(const QByteArray &contentType, qint64 fileSize,
                  const QByteArray &stream) override;
    // An XML body is read as it arrives, so that the body is never held whole.
    bool HTTPBodyStart(const QByteArray &contentType) override;
    void HTTPBodyPiece(QByteArrayView piece) override;
    void HTTPBodyDropped() override;
    void HTTPProgress() override;
    void DoLogout() override;
    void FailedToConnect() override;
    QString accountNameText() const override;
    QString passwordText() const override;

    TCommunicatorForm &CommunicatorForm() { return *m_communicator; }
    // The General Summary page's tree, made now if no report has been shown yet.
    TTreeViewForm &TreeViewForm();
    ProgressWindow &ProgressDialog() { return *m_progressDialog; }
    DesktopAlert &desktopAlert() { return *m_desktopAlert; }
    ReportAnnouncer &announcer() { return *m_announcer; }
    HistoryController &history() { return *m_history; }
    XmlDocument &XMLDoc() { return m_xmlDoc; }
    IniSettings &LMDIni() { return m_settings; }
    QTimer &JvTimer() { return m_jvTimer; }
    QTimer &LoginTimer() { return m_loginTimer; }
    bool isTerminating() const { return m_terminating; }
    // The update's hand-over runs: end at once, without logout and without saving.
    void endForUpdate();
    // The system or the desktop session asks the program to end (a termination signal, the
    // session's end): the Exit command, without any box; a failing settings write is logged
    // and the program ends all the same. Once ending, asks to quit at once.
    void endSession();
    // The event loop has ended: no timer, update check or network wait starts anything more.
    void stopActivity();

    bool AutoLogin = true;
    bool AutoRefresh = true;
    bool SummaryAlert = true;
    bool AutoUpdateCheck = true;
    bool UseDesktopNotifications = false;
    int ReportCount = 0;
    bool UpdateCheckArmed = false;
    QString ExitMarker;

Q_SIGNALS:
    // The program is to end once control returns to the event loop.
    void quitRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void CreateTreeView();
    void createStatusPanels();
    void connectControls();
    void styleToolButtons(const QIcon &icon);
    // Sizes designed for an 8 point font, grown with the window's font.
    void applyLayoutScale();
    // Colours that follow the palette (the tool buttons' face).
    void applyThemeColours();
    // F5 for Refresh while logged in, Ctrl+Q for Exit.
    void createShortcuts();
    // The keyboard starts in the user name, or in the password when a user name is known.
    void focusAccountField();
    void updateExportCommand();
    void createTrayIcon(const QIcon &icon);
    void readAccount();
    // The saved password, asked of the keyring; auto-login is decided once it has answered.
    void readSavedPassword();
    void savedPasswordKnown(const QString &password);
    QString passwordFromOlderFile();
    void readLayout();
    void readPreferences();
    void setStatusPanel(int panel, const QString &text);
    void showProgress(const QString &text);
    void hideProgress();
    void setBusyCursor(bool busy);
    int progressPosition() const;
    void setProgressPosition(int position);
    void emptyTree();
    void hideTreeView();
    void releaseXmlDoc();
    void activatePage(QWidget *page);
    void loginSucceeded();
    void storeAccount();
    void storePassword(const QString &account, const QString &password, bool save);
    void tellKeyringMissing();
    void summaryReceived(XmlNode header);
    void serviceErrorReceived(const QString &message);
    // The logged-off state after a service error has ended the session: DoLogout's, with the
    // tool buttons that need a session disabled as Logout leaves them.
    void showLoggedOff();
    // A refresh answered with a service error may log in again once, without a box.
    bool mayLogInQuietly() const;
    void logInQuietly();
    // A refresh of the timer, of a wake-up or of the network's return.
    void automaticRefresh(bool rearmTimer);
    void autoLoginWhenReachable();
    void endNetworkWait();
    // The tray leaves "Waiting for the network" for logged in or off, as the session stands.
    void endTrayWait();
    // The status bar and the tray tell that a login or refresh waits for the network.
    void showWaitingForNetwork();
    void switchOnUpdateChecking();
    void configureUpdateChecker();
    void startHiddenWhenTrayAppears();
    void trayHostAppeared();
    // The tray's tool tip, picture and status line after a change of state.
    void updateTrayState(TrayIcon::Connection connection, const QString &failure = QString());
    // The saved position and size, fitted to the screens as they are now.
    void fitToScreen();
    void applyStartAtLogin(bool wanted);
    // The history of reports: its settings, its controls on the Settings page.
    void connectHistory(const Parts &parts);
    void KeepHistoryToggled(bool keep);
    void BtnForgetHistoryClick();
    void historyAlertSettingsChanged();
    // Runs a user command; an error it raises goes to the application's error report.
    void runCommand(const std::function<void()> &command);
    // Runs handler as a user command whenever sender emits signal.
    template <typename Sender, typename Signal>
    void bindCommand(Sender *sender, Signal signal, void (TMainForm::*handler)()) {
        connect(sender, signal, this,
                [this, handler] { runCommand([this, handler] { (this->*handler)(); }); });
    }

    OneWarningAtATime m_boxes;
    Dialogs &m_dialogs;
    Browser &m_browser;
    CredentialStore &m_credentials;
    std::unique_ptr<Ui::MainForm> ui;
    std::unique_ptr<TCommunicatorForm> m_communicator;
    std::unique_ptr<TrayIcon> m_trayIcon;
    std::unique_ptr<ProgressWindow> m_progressDialog;
    std::unique_ptr<DesktopAlert> m_desktopAlert;
    std::unique_ptr<ReportAnnouncer> m_announcer;
    TrayHostWatcher *m_trayHosts;
    QString m_autostartFolder;
    // A hidden start waits for a tray host to appear.
    bool m_waitingForTray = false;
    std::unique_ptr<HistoryController> m_history;
    TTreeViewForm *m_treeViewForm = nullptr;
    XmlDocument m_xmlDoc;
    bool m_keyringWarningShown = false;
    // Where the last export went (for this run).
    QString m_exportFolder;
    IniSettings m_settings;
    QTimer m_jvTimer;
    QTimer m_loginTimer;
    QTimer m_networkWaitTimer;
    NetworkStatus *m_network = nullptr;
    // The report in flight was asked for by a refresh (Refresh, F5, the timer, a wake-up).
    bool m_reportIsRefresh = false;
    bool m_autoLoginWaits = false;
    bool m_refreshWaits = false;
    bool m_networkWasDown = false;
    // The login in flight is the quiet one after a refresh found the session ended.
    bool m_quietLogin = false;
    QLabel *m_statusPanels[3] = {};
    QProgressBar *ProgressBar = nullptr;
    std::function<bool()> m_trayAvailable;
    AutoUpgrader *m_upgrader;
    bool m_inTray = false;
    bool m_busyCursor = false;
    bool m_terminating = false;
};
