#pragma once

#include "response/XmlDocument.h"
#include "service/CommunicatorOwner.h"
#include "session/RetrySchedule.h"
#include "session/SessionState.h"
#include "settings/Preferences.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

class Dialogs;
class HttpTransport;
class IniSettings;
class NetworkStatus;
class SessionView;
class TCommunicatorForm;
class XmlNode;

// The session: start-up's decisions, login, report requests, logout and exit, the two timers,
// the progress watchdog's decision, the wait for the network, the quiet second login after an
// ended session, and the dispatch of every response. No widgets: it reaches the window through
// SessionView and its signals, the user through Dialogs.
//
// Errors: a response handler (HTTPDone and what it calls) may throw; the error goes back to
// the transport, which fails the request. Every entry point called from the event loop
// (timers, the network's and the sleep watcher's events) catches what its step throws and
// shows it as the application's error report.
class SessionWorkflow : public QObject, public CommunicatorOwner {
    Q_OBJECT

public:
    static constexpr int RefreshIntervalMs = 600000;
    static constexpr int LoginFollowUpMs = 750;
    // After an automatic request failed, the next try comes after this, then after twice as
    // long each time, at most after RefreshIntervalMs; a wait for the network ends then too.
    static constexpr int FirstRetryMs = 30000;
    // How long an automatic request without a progress window (hidden in the tray) may take:
    // as long as the watchdog gives a request with one.
    static constexpr int RequestTimeoutMs = 23000;

    struct Parts {
        Dialogs &dialogs;
        HttpTransport &http;
        IniSettings &settings;
        SessionView &view;
        // Whether the network is there; none: taken as there.
        NetworkStatus *network = nullptr;
        // A factor near 1 for each retry's delay; none: a random one between 0.9 and 1.1.
        std::function<double()> jitter;
    };

    explicit SessionWorkflow(const Parts &parts, QObject *parent = nullptr);
    ~SessionWorkflow() override;

    SessionState state() const { return m_state; }
    // Why the last request failed, while the state is Failed.
    QString failureText() const { return m_failure; }
    // Refresh and Logout are offered: from a successful login until Logout or a service error
    // ends the session (a transport failure leaves them, so that Refresh can be pressed).
    bool offersSessionCommands() const { return m_sessionCommands; }
    bool isTerminating() const { return m_state == SessionState::Ending; }

    // Start-up: reads the four preferences and resets the run's counters.
    void FormCreate();
    // Start-up, once the saved password is known: logs in when the preferences ask for it,
    // once the network is there.
    void logInAtStart();

    // The user's commands.
    void Login();
    void BtnRefreshClick();
    void BtnLogoutClick();
    // The General Summary page was opened.
    void PageControlChange();
    // Save of the Preferences group: the four preferences, stored, and the refresh timer.
    void savePreferences(bool autoLogin, bool autoRefresh, bool summaryAlert, bool autoUpdateCheck);
    void Exit1Click();

    void GetSummaryReport();
    void Logout();
    void JvTimerTimer();
    void LoginTimerTimer();
    // The progress window's periodic event (every 500 ms while it is shown).
    void ProgressDialogProgress();
    int progressPosition() const { return m_progressPosition; }

    // Sleep and the network. While the network is known to be down, an automatic refresh
    // and the auto-login at start wait for it, at most until the next try is due
    // (the next try then sends them all the same).
    void resumedFromSleep();
    void networkChanged();
    bool networkKnownDown() const;

    // Automatic requests (the timer's refresh, the refresh after a wake-up or the network's
    // return, the quiet login, whatever goes out while the window is in the tray) that fail
    // show no box and keep the session: the state is Retrying and the request goes out again
    // on its own, after FirstRetryMs and then twice as long each time.
    bool isAutomaticRequest() const { return m_automatic; }
    // The next try at once (the "Retry Now" command), while Retrying or waiting.
    void retryNow();
    // The next try after a failure, and the end of a wait for the network.
    QTimer &RetryTimer() { return m_retryTimer; }
    // The time-out of an automatic request without a progress window, and its handler.
    QTimer &RequestTimer() { return m_requestTimer; }
    void RequestTimerTimer();

    void SaveSettings();
    void SaveSettingsAndQuit();
    // The system or the desktop session asks the program to end: the Exit command without
    // any box; a failing settings write is logged and the program ends all the same. Once
    // ending, asks to quit at once.
    void endSession();
    // The update's hand-over runs: end at once, without logout and without saving.
    void endForUpdate();
    // The event loop has ended: no timer or network wait starts anything more.
    void stopActivity();

    // Response dispatch.
    void LoadXMLHeader();
    void LoadXMLData();

    // CommunicatorOwner
    void HTTPDone(const QByteArray &contentType, qint64 fileSize,
                  const QByteArray &stream) override;
    bool HTTPBodyStart(const QByteArray &contentType) override;
    void HTTPBodyPiece(QByteArrayView piece) override;
    void HTTPBodyDropped() override;
    void HTTPProgress() override {}
    bool takesFailure(const Failure &failure) override;
    void DoLogout() override;
    void FailedToConnect() override;
    QString accountNameText() const override;
    QString passwordText() const override;

    TCommunicatorForm &CommunicatorForm() { return *m_communicator; }
    XmlDocument &XMLDoc() { return m_xmlDoc; }
    QTimer &JvTimer() { return m_jvTimer; }       // the 10-minute refresh
    QTimer &LoginTimer() { return m_loginTimer; } // the follow-up report 750 ms after a login

    // The four preferences in force (changed only at start and by Save).
    bool AutoLogin = true;
    bool AutoRefresh = true;
    bool SummaryAlert = true;
    bool AutoUpdateCheck = true;
    // Reports loaded since start-up or the last logout: 0 builds the tree anew.
    int ReportCount = 0;
    // Automatic update checking has been switched on in this run.
    bool UpdateCheckArmed = false;
    // "exit" while an exit waits for the logout response.
    QString ExitMarker;

Q_SIGNALS:
    void stateChanged(SessionState state);
    // Status-bar panel 1: what is going on.
    void activityChanged(const QString &text);
    // The progress window: shown with its text at position 0, moved, hidden.
    void progressShown(const QString &text);
    void progressMoved(int position);
    void progressHidden();
    // The hourglass cursor while a request is prepared or its response handled.
    void busyChanged(bool busy);
    // A response has been handled, also when its handling failed.
    void responseHandled();
    // A successful login stored the account: the password goes to the keyring, or is
    // forgotten there.
    void accountStored(const QString &account, const QString &password);
    // The first successful login of the run with AutoUpdateCheck on.
    void autoUpdateCheckWanted();
    // The program is to end once control returns to the event loop.
    void quitRequested();
    // An outage longer than one try (the first automatic retry failed too), and its end.
    void outageAnnounced(const QString &reason);
    void outageEnded();

private:
    // Which request is out, as far as the workflow cares.
    enum class Request {
        None,
        Login,
        // The login after a refresh found the session ended: it stores nothing.
        QuietLogin,
        // A report the user or the login's follow-up asked for.
        Report,
        // A report of Refresh, F5, the timer, a wake-up or the network's return: a service
        // error may be answered with a quiet login.
        Refresh,
        Logout,
    };

    void setState(SessionState state, const QString &failure = QString());
    void setBusy(bool busy);
    void showProgress(const QString &text);
    void hideProgress();
    void sendLogin(Request kind, bool automatic);
    void requestReport(Request kind, bool automatic);
    void beginRequest(Request kind, bool automatic);
    void armRequestTimeout();
    void exit(bool askWhenUnsaved);
    void saveAndQuitOrAsk();
    void saveForExitAfterLogout();
    void accountNotStored(const QString &reason);
    void waitForNetwork(Request what);
    void stopRetrying();
    void automaticRequestFailed(const QString &reason);
    QString outageText(const QString &reason) const;
    // An answer came: the outage, if any, is over.
    void recovered();
    void loginSucceeded();
    void storeAccount();
    void summaryReceived(const XmlNode &header);
    void serviceErrorReceived(const QString &message);
    bool mayLogInQuietly() const;
    void logInQuietly();
    // A refresh of the timer, of a wake-up or of the network's return.
    void automaticRefresh(bool rearmTimer);
    void armRefreshTimer();
    void releaseXmlDoc();
    // Runs a step started from the event loop; an error it raises goes to the application's
    // error report, never into Qt's signal delivery.
    void guarded(const std::function<void()> &step);

    Dialogs &m_dialogs;
    SessionView &m_view;
    IniSettings &m_settings;
    Preferences m_preferences;
    NetworkStatus *m_network;
    // When a failed automatic request goes out again.
    RetrySchedule m_retries;
    std::unique_ptr<TCommunicatorForm> m_communicator;
    XmlDocument m_xmlDoc;
    QTimer m_jvTimer;
    QTimer m_loginTimer;
    // The next automatic try after a failure, or the end of a wait for the network.
    QTimer m_retryTimer;
    // The time-out of an automatic request that no watchdog watches.
    QTimer m_requestTimer;
    SessionState m_state = SessionState::NotConnected;
    QString m_failure;
    bool m_sessionCommands = false;
    Request m_request = Request::None;
    // The request in flight is automatic: its failure shows no box.
    bool m_automatic = false;
    // Its answer arrived and could not be read.
    bool m_responseUnreadable = false;
    // What the next try sends, failed tries in a row, and since when.
    Request m_retryRequest = Request::None;
    QString m_failureReason;
    QDateTime m_lastReport;
    bool m_networkWasDown = false;
    bool m_busy = false;
    int m_progressPosition = 0;
    bool m_progressShown = false;
};
