#pragma once

#include "response/XmlDocument.h"
#include "service/CommunicatorOwner.h"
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
class QLabel;
class QProgressBar;
class AutoUpgrader;
class DesktopAlert;
class HistoryController;
class ProgressWindow;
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
    HistoryController &history() { return *m_history; }
    XmlDocument &XMLDoc() { return m_xmlDoc; }
    IniSettings &LMDIni() { return m_settings; }
    QTimer &JvTimer() { return m_jvTimer; }
    QTimer &LoginTimer() { return m_loginTimer; }
    bool isTerminating() const { return m_terminating; }
    // The update's hand-over runs: end at once, without logout and without saving.
    void endForUpdate();

    bool AutoLogin = true;
    bool AutoRefresh = true;
    bool SummaryAlert = true;
    bool AutoUpdateCheck = true;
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
    void switchOnUpdateChecking();
    void configureUpdateChecker();
    void startHiddenWhenTrayAppears();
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

    Dialogs &m_dialogs;
    Browser &m_browser;
    CredentialStore &m_credentials;
    std::unique_ptr<Ui::MainForm> ui;
    std::unique_ptr<TCommunicatorForm> m_communicator;
    std::unique_ptr<TrayIcon> m_trayIcon;
    std::unique_ptr<ProgressWindow> m_progressDialog;
    std::unique_ptr<DesktopAlert> m_desktopAlert;
    std::unique_ptr<HistoryController> m_history;
    TTreeViewForm *m_treeViewForm = nullptr;
    XmlDocument m_xmlDoc;
    bool m_keyringWarningShown = false;
    // Where the last export went (for this run).
    QString m_exportFolder;
    IniSettings m_settings;
    QTimer m_jvTimer;
    QTimer m_loginTimer;
    QLabel *m_statusPanels[3] = {};
    QProgressBar *ProgressBar = nullptr;
    std::function<bool()> m_trayAvailable;
    AutoUpgrader *m_upgrader;
    bool m_inTray = false;
    bool m_busyCursor = false;
    bool m_terminating = false;
};
