#pragma once

#include "BrowserRecorder.h"
#include "DialogsRecorder.h"
#include "MemoryCredentialStore.h"
#include "service/NetworkHttpTransport.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class QObject;
class TMainForm;

// The real main window on the real HTTP transport, with a settings file of its own, driven
// through its own commands: the Login, Refresh and Logout buttons and the refresh timer's
// handler. Only what would block is replaced: boxes are recorded instead of shown, pages are
// recorded instead of opened, and the keyring is held in memory.
//
// Each step waits on the event loop until the window has handled the service's answer in
// full, and checks that it was the expected one; a step that fails says why in error().
class WindowDriver {
public:
    struct Account {
        QString name;
        QString password;
        int sites = 0; // how many sites the report is to show
    };

    // The window takes the service's address from VANTIRO_BASE_URL.
    explicit WindowDriver(const Account &account);
    ~WindowDriver();

    // Types the account into the Settings page the first time, presses Login and waits for
    // the first report the login brings.
    bool logIn();
    // Presses the Refresh button and waits for the new report.
    bool refreshWithButton();
    // Runs what the automatic refresh's timer runs when it fires, and waits for the report.
    bool refreshAsTimer();
    // Presses the Logout button and waits until the window is logged off.
    bool logOut();

    QString error() const { return m_error; }
    // Where the window keeps its history.
    QString historyPath() const;
    // The objects without a parent that the window works with and that no top-level widget
    // holds.
    QList<const QObject *> parentlessParts() const;

private:
    bool press(const char *buttonName);
    bool waitForReport(int reportCountBefore, const char *step);
    // Waits until the history's thread has answered the last report, so that a session is
    // measured and not a backlog.
    bool waitForHistory(const char *step);
    bool fail(const QString &why);
    bool noBoxShown(const char *step);

    static constexpr int StepTimeoutMs = 300000;

    Account m_account;
    QTemporaryDir m_folder;
    DialogsRecorder m_dialogs;
    BrowserRecorder m_browser;
    MemoryCredentialStore m_credentials;
    NetworkHttpTransport m_http;
    std::unique_ptr<TMainForm> m_window;
    QString m_error;
    int m_historyAnswers = 0;
};
