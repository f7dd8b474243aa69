#include "session/SessionWorkflow.h"

#include "core/Dialogs.h"
#include "core/FreedMemory.h"
#include "core/NetworkStatus.h"
#include "response/XmlDocumentError.h"
#include "response/XmlFields.h"
#include "service/TCommunicatorForm.h"
#include "session/RunAlways.h"
#include "session/SessionLog.h"
#include "session/SessionView.h"
#include "session/UserCommand.h"

namespace {
// After a response this large, freed memory is handed back to the system.
constexpr qsizetype LargeResponseBytes = 1024 * 1024;
} // namespace

SessionWorkflow::SessionWorkflow(const Parts &parts, QObject *parent)
    : QObject(parent)
    , m_dialogs(parts.dialogs)
    , m_view(parts.view)
    , m_preferences(parts.settings)
    , m_network(parts.network)
    , m_communicator(std::make_unique<TCommunicatorForm>(parts.http, parts.dialogs, *this)) {
    // The session's timers keep their times to the millisecond, not within Qt's coarse 5 %.
    for (QTimer *timer : {&m_jvTimer, &m_loginTimer, &m_networkWaitTimer})
        timer->setTimerType(Qt::PreciseTimer);
    m_jvTimer.setInterval(RefreshIntervalMs);
    m_loginTimer.setInterval(LoginFollowUpMs);
    m_networkWaitTimer.setInterval(NetworkWaitMs);
    connect(&m_jvTimer, &QTimer::timeout, this, [this] { guarded([this] { JvTimerTimer(); }); });
    connect(&m_loginTimer, &QTimer::timeout, this,
            [this] { guarded([this] { LoginTimerTimer(); }); });
    connect(&m_networkWaitTimer, &QTimer::timeout, this,
            [this] { guarded([this] { NetworkWaitTimerTimer(); }); });
    if (m_network)
        m_network->onChange = [this] { guarded([this] { networkChanged(); }); };
    m_networkWasDown = networkKnownDown();
}

SessionWorkflow::~SessionWorkflow() {
    if (m_network)
        m_network->onChange = nullptr;
}

void SessionWorkflow::guarded(const std::function<void()> &step) {
    runUserCommand(m_dialogs, step);
}

void SessionWorkflow::setState(SessionState state, const QString &failure) {
    m_failure = state == SessionState::Failed ? failure : QString();
    if (state == m_state && state != SessionState::Failed)
        return;
    qCDebug(lcSession).noquote() << "state:" << sessionStateName(m_state) << "->"
                                 << sessionStateName(state);
    m_state = state;
    Q_EMIT stateChanged(state);
}

void SessionWorkflow::setBusy(bool busy) {
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged(busy);
}

void SessionWorkflow::showProgress(const QString &text) {
    m_progressPosition = 0;
    m_progressShown = true;
    Q_EMIT progressShown(text);
}

void SessionWorkflow::hideProgress() {
    m_progressShown = false;
    Q_EMIT progressHidden();
}

// ---- start-up ----

void SessionWorkflow::FormCreate() {
    ExitMarker.clear();
    AutoLogin = m_preferences.flag(Preferences::Flag::AutoLogin);
    AutoRefresh = m_preferences.flag(Preferences::Flag::AutoRefresh);
    SummaryAlert = m_preferences.flag(Preferences::Flag::SummaryAlert);
    AutoUpdateCheck = m_preferences.flag(Preferences::Flag::AutoUpdateCheck);
    ReportCount = 0;
    UpdateCheckArmed = false;
}

void SessionWorkflow::logInAtStart() {
    if (!AutoLogin || m_view.accountName().isEmpty() || m_view.password().isEmpty())
        return;
    if (networkKnownDown()) {
        waitForNetwork(Waiting::Login);
        m_networkWaitTimer.start();
        return;
    }
    Login();
}

// ---- login, preferences and exit ----

void SessionWorkflow::Login() {
    endNetworkWait();
    m_communicator->UserAction = 1;
    sendLogin(Request::Login);
}

void SessionWorkflow::sendLogin(Request kind) {
    m_request = kind;
    setBusy(true);
    // The quiet login of a window hidden in the tray shows no progress window.
    if (kind == Request::Login || !m_view.hiddenInTray())
        showProgress(tr("Logging into Vantiro..."));
    Q_EMIT activityChanged(tr("Logging in..."));
    setState(SessionState::LoggingIn);
    m_communicator->Login(m_view.accountName(), m_view.password());
}

void SessionWorkflow::savePreferences(bool autoLogin, bool autoRefresh, bool summaryAlert,
                                      bool autoUpdateCheck) {
    AutoLogin = autoLogin;
    AutoRefresh = autoRefresh;
    SummaryAlert = summaryAlert;
    AutoUpdateCheck = autoUpdateCheck;
    SaveSettings();
    armRefreshTimer();
}

void SessionWorkflow::SaveSettings() {
    m_view.storeLayout();
    m_preferences.setFlag(Preferences::Flag::AutoLogin, AutoLogin);
    m_preferences.setFlag(Preferences::Flag::AutoRefresh, AutoRefresh);
    m_preferences.setFlag(Preferences::Flag::SummaryAlert, SummaryAlert);
    m_preferences.setFlag(Preferences::Flag::AutoUpdateCheck, AutoUpdateCheck);
    m_view.storeWindowPreferences();
}

void SessionWorkflow::SaveSettingsAndQuit() {
    SaveSettings();
    setState(SessionState::Ending);
    Q_EMIT quitRequested();
}

void SessionWorkflow::Exit1Click() {
    runAlways(
        [this] {
            if (!m_communicator->HasSession())
                return;
            m_view.sendToTray();
            ExitMarker = QStringLiteral("exit");
            m_communicator->UserAction = 1;
            Logout();
            m_communicator->SetSession({});
        },
        [this] { SaveSettingsAndQuit(); });
}

void SessionWorkflow::endSession() {
    if (isTerminating()) {
        Q_EMIT quitRequested();
        return;
    }
    try {
        Exit1Click();
    } catch (const std::exception &error) {
        qCWarning(lcSession) << "ending without the settings saved:" << error.what();
    }
    if (!isTerminating()) {
        setState(SessionState::Ending);
        Q_EMIT quitRequested();
    }
}

void SessionWorkflow::endForUpdate() {
    setState(SessionState::Ending);
    Q_EMIT quitRequested();
}

void SessionWorkflow::stopActivity() {
    m_jvTimer.stop();
    m_loginTimer.stop();
    endNetworkWait();
    m_waiting = Waiting::Nothing;
    hideProgress();
}

// ---- report requests, logout and timers ----

void SessionWorkflow::GetSummaryReport() {
    setBusy(true);
    if (!m_view.hiddenInTray())
        showProgress(tr("Downloading General Summary report..."));
    Q_EMIT activityChanged(tr("Downloading General Summary..."));
    setState(SessionState::LoadingReport);
    m_communicator->GetReport("summary");
}

void SessionWorkflow::BtnRefreshClick() {
    m_communicator->UserAction = 1;
    m_request = Request::Refresh;
    GetSummaryReport();
}

void SessionWorkflow::PageControlChange() {
    if (!m_communicator->HasSession() || ReportCount != 0)
        return;
    m_request = Request::Report;
    GetSummaryReport();
}

void SessionWorkflow::JvTimerTimer() {
    m_jvTimer.stop();
    if (!m_communicator->HasSession())
        return;
    if (networkKnownDown()) {
        waitForNetwork(Waiting::Refresh);
        return;
    }
    automaticRefresh(false);
}

void SessionWorkflow::LoginTimerTimer() {
    m_loginTimer.stop();
    if (!m_communicator->HasSession())
        return;
    m_request = Request::Report;
    GetSummaryReport();
}

void SessionWorkflow::Logout() {
    if (!m_communicator->HasSession())
        return;
    showProgress(tr("Logging out..."));
    Q_EMIT activityChanged(tr("Logging out..."));
    m_sessionCommands = false;
    m_request = Request::Logout;
    setState(SessionState::LoggingOut);
    m_view.emptyReport();
    m_communicator->Logout();
    ReportCount = 0;
}

void SessionWorkflow::BtnLogoutClick() {
    m_communicator->UserAction = 1;
    Logout();
}

void SessionWorkflow::ProgressDialogProgress() {
    if (m_progressPosition >= 90) {
        // A request given up on is hung up on: an answer that comes later would set up a
        // session behind the box that says the connection failed.
        m_communicator->HangUp();
        FailedToConnect();
        return;
    }
    m_progressPosition += 2;
    Q_EMIT progressMoved(m_progressPosition);
}

void SessionWorkflow::armRefreshTimer() {
    if (AutoRefresh)
        m_jvTimer.start();
    else
        m_jvTimer.stop();
}

// ---- sleep and the network ----

bool SessionWorkflow::networkKnownDown() const {
    return m_network && m_network->reach() == NetworkStatus::Reach::Down;
}

void SessionWorkflow::waitForNetwork(Waiting what) {
    m_waiting = what;
    Q_EMIT activityChanged(tr("Waiting for the network…"));
    setState(SessionState::WaitingForNetwork);
}

void SessionWorkflow::endNetworkWait() {
    // The request that ends the wait sets the state that follows.
    m_networkWaitTimer.stop();
    if (m_waiting == Waiting::Login)
        m_waiting = Waiting::Nothing;
}

void SessionWorkflow::automaticRefresh(bool rearmTimer) {
    m_waiting = Waiting::Nothing;
    endNetworkWait();
    if (rearmTimer) {
        // Not the user's request, whatever came last.
        m_communicator->UserAction = 0;
        if (AutoRefresh)
            m_jvTimer.start();
    }
    m_request = Request::Refresh;
    GetSummaryReport();
}

void SessionWorkflow::resumedFromSleep() {
    if (isTerminating() || !m_communicator->HasSession())
        return;
    // Refreshed at once when the network is there, else as soon as it is back.
    m_jvTimer.stop();
    if (networkKnownDown()) {
        waitForNetwork(Waiting::Refresh);
        return;
    }
    automaticRefresh(true);
}

void SessionWorkflow::networkChanged() {
    const bool down = networkKnownDown();
    const bool cameBack = m_networkWasDown && !down;
    m_networkWasDown = down;
    if (down || isTerminating())
        return;
    if (m_waiting == Waiting::Login) {
        Login();
        return;
    }
    if ((m_waiting == Waiting::Refresh || cameBack) && m_communicator->HasSession())
        automaticRefresh(true);
}

void SessionWorkflow::NetworkWaitTimerTimer() {
    m_networkWaitTimer.stop();
    if (m_waiting == Waiting::Login)
        Login(); // fails as it would have at once, with the usual boxes
}

// ---- responses ----

bool SessionWorkflow::HTTPBodyStart(const QByteArray &contentType) {
    if (contentType != "text/xml")
        return false;
    m_xmlDoc.beginLoad();
    return true;
}

void SessionWorkflow::HTTPBodyPiece(QByteArrayView piece) {
    m_xmlDoc.feed(piece);
}

void SessionWorkflow::HTTPBodyDropped() {
    if (m_xmlDoc.isLoading())
        m_xmlDoc.clear();
}

void SessionWorkflow::HTTPDone(const QByteArray &contentType, qint64 fileSize,
                               const QByteArray &stream) {
    m_communicator->UserAction = 0;
    auto always = [this, fileSize] {
        releaseXmlDoc();
        Q_EMIT responseHandled();
        hideProgress();
        setBusy(false);
        // Once the transport has let go of the body too.
        if (fileSize >= LargeResponseBytes)
            QTimer::singleShot(0, this, [] { FreedMemory::returnToSystem(); });
    };
    runAlways(
        [&] {
            if (contentType != "text/xml")
                return;
            if (m_xmlDoc.isLoading())
                m_xmlDoc.finishLoad(); // read as it arrived
            else
                m_xmlDoc.load(stream);
            LoadXMLHeader();
        },
        always);
}

void SessionWorkflow::LoadXMLHeader() {
    setBusy(true);
    QByteArray action;
    auto always = [this, &action] {
        if (action == "login" && m_communicator->HasSession()) {
            m_communicator->UserAction = 1;
            m_loginTimer.start();
        } else if (action == "logout" && ExitMarker == QLatin1String("exit")) {
            SaveSettingsAndQuit();
        } else {
            setBusy(false);
        }
    };
    runAlways(
        [&] {
            if (!m_xmlDoc.hasNodes()) {
                setBusy(false);
                throw XmlDocumentError(QStringLiteral("The response holds no document."));
            }
            const XmlNode header = XmlFields::header(m_xmlDoc);
            using P = XmlFields::Presence;
            action = TCommunicatorForm::toServiceCodePage(
                XmlFields::fieldText(header, "action", P::Required));
            if (XmlFields::fieldText(header, "eid", P::Required) != QLatin1String("0")) {
                m_communicator->SetSession({});
                serviceErrorReceived(XmlFields::fieldText(header, "msg", P::Required).left(255));
            } else if (action != "logout") {
                m_communicator->SetSession(TCommunicatorForm::toServiceCodePage(
                    XmlFields::fieldText(header, "sessionid", P::Required)));
                if (m_communicator->LastAction() == "login" && m_communicator->HasSession())
                    loginSucceeded();
                else if (m_communicator->LastAction() == "summary")
                    summaryReceived(header);
            } else {
                DoLogout();
            }
        },
        always);
}

void SessionWorkflow::serviceErrorReceived(const QString &message) {
    if (mayLogInQuietly()) {
        // Once the response has been handled in full; its progress window goes with it.
        QTimer::singleShot(0, this, [this] { guarded([this] { logInQuietly(); }); });
        return;
    }
    m_request = Request::None;
    hideProgress();
    m_dialogs.warning(message);
    // A login that came meanwhile (while the box was open) may hold a session again.
    if (!m_communicator->HasSession()) {
        DoLogout();
        m_sessionCommands = false;
        setState(SessionState::Failed, message.section(u'\n', 0, 0));
    }
    m_view.showSettingsPage(true);
}

bool SessionWorkflow::mayLogInQuietly() const {
    return m_communicator->LastAction() == "summary" && m_request == Request::Refresh &&
           AutoLogin && !isTerminating() && !m_view.accountName().isEmpty() &&
           !m_view.password().isEmpty();
}

void SessionWorkflow::logInQuietly() {
    if (isTerminating() || m_communicator->HasSession())
        return;
    qCDebug(lcSession) << "the session has ended: logging in again";
    m_communicator->UserAction = 0;
    // Its report is no refresh: a second service error shows its box.
    sendLogin(Request::QuietLogin);
}

void SessionWorkflow::loginSucceeded() {
    // A quiet login again after an ended session changes nothing that is stored.
    if (std::exchange(m_request, Request::None) != Request::QuietLogin)
        storeAccount();
    m_sessionCommands = true;
    Q_EMIT activityChanged(QString());
    setState(SessionState::LoggedIn);
    if (AutoUpdateCheck && !UpdateCheckArmed) {
        UpdateCheckArmed = true;
        Q_EMIT autoUpdateCheckWanted();
    }
}

void SessionWorkflow::storeAccount() {
    const QString account = m_view.accountName();
    m_preferences.setText(Preferences::Text::Username, account);
    // The password itself lives in the keyring; the file only ever holds the empty string.
    m_preferences.setText(Preferences::Text::Password, QString());
    Q_EMIT accountStored(account, m_view.password());
}

void SessionWorkflow::summaryReceived(const XmlNode &header) {
    if (XmlFields::fieldText(header, "sites", XmlFields::Presence::Required) != QLatin1String("0"))
        LoadXMLData();
    m_view.showReportPage();
    armRefreshTimer();
    m_request = Request::None;
    // A summary without a session has ended it here: the next refresh finds none.
    setState(!m_communicator->HasSession() ? SessionState::LoggedOff : SessionState::LoggedIn);
}

void SessionWorkflow::LoadXMLData() {
    setBusy(true);
    runAlways([&] { m_view.loadReport(m_xmlDoc, ReportCount, SummaryAlert); },
              [this] {
                  setBusy(false);
                  hideProgress();
              });
}

void SessionWorkflow::DoLogout() {
    hideProgress();
    if (m_communicator->HasSession()) {
        m_communicator->SetSession({});
        releaseXmlDoc();
    }
    m_view.hideReport();
    m_view.showSettingsPage(false);
    Q_EMIT activityChanged(QString());
    m_jvTimer.stop();
    m_loginTimer.stop();
    ReportCount = 0;
    setBusy(false);
    // A refresh that waited for the network has nothing left to refresh.
    if (m_waiting == Waiting::Refresh)
        m_waiting = Waiting::Nothing;
    m_request = Request::None;
    if (m_state != SessionState::Failed)
        setState(SessionState::LoggedOff);
}

void SessionWorkflow::FailedToConnect() {
    DoLogout();
    const QString failed = tr("Connection to Vantiro failed.");
    setState(SessionState::Failed, failed);
    m_dialogs.warning(failed);
}

QString SessionWorkflow::accountNameText() const {
    return m_view.accountName();
}

QString SessionWorkflow::passwordText() const {
    return m_view.password();
}

void SessionWorkflow::releaseXmlDoc() {
    if (m_xmlDoc.isActive()) {
        m_xmlDoc.clear();
        m_xmlDoc.setActive(false);
    }
}
