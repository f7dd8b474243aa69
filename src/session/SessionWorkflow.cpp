/*
 * Runs a session with the service from start-up to exit and turns answers, failures, timer ticks
 * and network changes into states, signals and calls on the view. A login or report request passes
 * through beginRequest, the progress window and armRequestTimeout before the communicator sends
 * it; its answer comes back through HTTPDone to LoadXMLHeader, which picks the handler. m_request
 * and m_automatic, set as a request starts, later decide whether a failure ends in a box or in a
 * retry. Failed automatic requests meet in automaticRequestFailed, which starts m_retryTimer, and
 * retryNow sends them again. FormCreate has to run before logInAtStart, which reads the AutoLogin
 * it loads.
 */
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
#include "settings/IniFileError.h"
#include "settings/IniSettings.h"

#include <QLocale>
#include <QRandomGenerator>

namespace {
// After a response this large, freed memory is handed back to the system.
constexpr qsizetype LargeResponseBytes = 1024 * 1024;
} // namespace

// The default jitter draws from 0.9 up to, but not including, 1.1, so a first retry of 30000 ms
// falls between 27 and 33 seconds. The communicator gets *this as its owner and reports answers
// and failures back through the CommunicatorOwner methods.
SessionWorkflow::SessionWorkflow(const Parts &parts, QObject *parent)
    : QObject(parent)
    , m_dialogs(parts.dialogs)
    , m_view(parts.view)
    , m_settings(parts.settings)
    , m_preferences(parts.settings)
    , m_network(parts.network)
    , m_retries(
          FirstRetryMs, RefreshIntervalMs,
          parts.jitter ? parts.jitter
                       : [] { return 0.9 + QRandomGenerator::global()->bounded(0.2); })
    , m_communicator(std::make_unique<TCommunicatorForm>(parts.http, parts.dialogs, *this)) {
    // The session's timers keep their times to the millisecond, not within Qt's coarse 5 %.
    for (QTimer *timer : {&m_jvTimer, &m_loginTimer, &m_retryTimer, &m_requestTimer})
        timer->setTimerType(Qt::PreciseTimer);
    m_jvTimer.setInterval(RefreshIntervalMs);
    m_loginTimer.setInterval(LoginFollowUpMs);
    m_retryTimer.setSingleShot(true);
    m_requestTimer.setSingleShot(true);
    m_requestTimer.setInterval(RequestTimeoutMs);
    // Each handler goes through guarded(), because an exception must not escape into Qt's signal
    // delivery.
    connect(&m_jvTimer, &QTimer::timeout, this, [this] { guarded([this] { JvTimerTimer(); }); });
    connect(&m_loginTimer, &QTimer::timeout, this,
            [this] { guarded([this] { LoginTimerTimer(); }); });
    connect(&m_retryTimer, &QTimer::timeout, this, [this] { guarded([this] { retryNow(); }); });
    connect(&m_requestTimer, &QTimer::timeout, this,
            [this] { guarded([this] { RequestTimerTimer(); }); });
    if (m_network)
        m_network->onChange = [this] { guarded([this] { networkChanged(); }); };
    // The starting value matters: networkChanged() sees a return of the network only when the
    // state remembered before was down.
    m_networkWasDown = networkKnownDown();
}

SessionWorkflow::~SessionWorkflow() {
    // The callback captures this, and the network object is not owned here, so it may outlive the
    // workflow and would then call into a destroyed object.
    if (m_network)
        m_network->onChange = nullptr;
}

void SessionWorkflow::guarded(const std::function<void()> &step) {
    runUserCommand(m_dialogs, step);
}

// The failure text is kept for Failed and Retrying and emptied for the other states. Entering one
// of these two again still emits stateChanged, since the text may differ: a second failed try has
// a new time for the next one. Other repeats are silent.
void SessionWorkflow::setState(SessionState state, const QString &failure) {
    const bool failed = state == SessionState::Failed || state == SessionState::Retrying;
    m_failure = failed ? failure : QString();
    if (state == m_state && !failed)
        return;
    qCDebug(lcSession).noquote() << "state:" << sessionStateName(m_state) << "->"
                                 << sessionStateName(state);
    m_state = state;
    Q_EMIT stateChanged(state);
}

// A plain flag, not a counter: nested setBusy(true) calls do not add up, and the first
// setBusy(false) ends the busy state for all of them.
void SessionWorkflow::setBusy(bool busy) {
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged(busy);
}

void SessionWorkflow::showProgress(const QString &text) {
    // The position is also the watchdog's clock, so a new request starts with its full time even
    // if the window was already showing.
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
        // Stored as Login, not QuietLogin, so that the login sent later still stores the account
        // when it succeeds.
        waitForNetwork(Request::Login);
        return;
    }
    Login();
}

// ---- login, preferences and exit ----

void SessionWorkflow::Login() {
    // A retry still pending would otherwise send a second login after the user's own.
    stopRetrying();
    m_communicator->UserAction = 1;
    sendLogin(Request::Login, false);
}

// The order of the steps counts: beginRequest settles m_automatic and showProgress settles
// m_progressShown, and armRequestTimeout reads both. The state is set before the communicator is
// called, so whatever that call brings about finds LoggingIn and is not overwritten by it
// afterwards.
void SessionWorkflow::sendLogin(Request kind, bool automatic) {
    beginRequest(kind, automatic);
    setBusy(true);
    // The quiet login of a window hidden in the tray shows no progress window.
    if (kind == Request::Login || !m_view.hiddenInTray())
        showProgress(tr("Logging into Vantiro..."));
    armRequestTimeout();
    Q_EMIT activityChanged(tr("Logging in..."));
    setState(SessionState::LoggingIn);
    m_communicator->Login(m_view.accountName(), m_view.password());
}

// Has to come first in each request, since the time-out and the handling of a failure read what it
// sets. Clearing m_responseUnreadable keeps an unreadable earlier answer from giving its reason to
// this request's failure.
void SessionWorkflow::beginRequest(Request kind, bool automatic) {
    m_request = kind;
    // What the window hidden in the tray sends is never answered with a box.
    m_automatic = automatic || m_view.hiddenInTray();
    m_responseUnreadable = false;
}

void SessionWorkflow::armRequestTimeout() {
    // An automatic request without a progress window has no watchdog: it gets its own.
    if (m_automatic && !m_progressShown)
        m_requestTimer.start();
    else
        m_requestTimer.stop();
}

void SessionWorkflow::savePreferences(bool autoLogin, bool autoRefresh, bool summaryAlert,
                                      bool autoUpdateCheck) {
    // The fields are set before saving because SaveSettings writes the file from them, not from
    // the arguments.
    AutoLogin = autoLogin;
    AutoRefresh = autoRefresh;
    SummaryAlert = summaryAlert;
    AutoUpdateCheck = autoUpdateCheck;
    SaveSettings();
    armRefreshTimer();
}

void SessionWorkflow::SaveSettings() {
    // One replacement of the file: all of it is saved, or none.
    IniSettings::WriteBatch batch(m_settings);
    m_view.storeLayout();
    m_preferences.setFlag(Preferences::Flag::AutoLogin, AutoLogin);
    m_preferences.setFlag(Preferences::Flag::AutoRefresh, AutoRefresh);
    m_preferences.setFlag(Preferences::Flag::SummaryAlert, SummaryAlert);
    m_preferences.setFlag(Preferences::Flag::AutoUpdateCheck, AutoUpdateCheck);
    m_view.storeWindowPreferences();
    batch.commit();
}

// If saving throws, the state is not yet Ending and no quit has been asked for. The callers that
// catch the error rely on this to decide for themselves whether the program ends.
void SessionWorkflow::SaveSettingsAndQuit() {
    SaveSettings();
    setState(SessionState::Ending);
    Q_EMIT quitRequested();
}

void SessionWorkflow::Exit1Click() {
    exit(true);
}

void SessionWorkflow::exit(bool askWhenUnsaved) {
    stopRetrying();
    // Logging out and saving are separate steps so that an error in the logout does not keep the
    // settings from being saved and the program from ending.
    runAlways(
        [this] {
            if (!m_communicator->HasSession())
                return;
            m_view.sendToTray();
            // Set before the logout goes out, so that its answer is recognised in LoadXMLHeader as
            // belonging to an exit.
            ExitMarker = QStringLiteral("exit");
            m_communicator->UserAction = 1;
            Logout();
            // The answer is not waited for: the session is dropped here at once and the second
            // step goes on to save and quit.
            m_communicator->SetSession({});
        },
        [this, askWhenUnsaved] {
            if (askWhenUnsaved)
                saveAndQuitOrAsk();
            else
                SaveSettingsAndQuit();
        });
}

void SessionWorkflow::saveAndQuitOrAsk() {
    try {
        SaveSettingsAndQuit();
    } catch (const IniFileError &error) {
        // The program ends when the user says so, with or without the settings.
        const QString question =
            tr("The settings could not be saved: %1.\n\rExit without saving them?")
                .arg(error.message());
        if (m_dialogs.question(tr("Exit"), question)) {
            setState(SessionState::Ending);
            Q_EMIT quitRequested();
        } else {
            // The user stays in the program. With the marker left in place, the next ordinary
            // logout would end it.
            ExitMarker.clear();
        }
    }
}

void SessionWorkflow::endSession() {
    // An end already under way has saved or chosen not to, so the quit is asked for again without
    // a second logout or save.
    if (isTerminating()) {
        Q_EMIT quitRequested();
        return;
    }
    try {
        exit(false);
    } catch (const std::exception &error) {
        qCWarning(lcSession) << "ending without the settings saved:" << error.what();
    }
    // exit(false) has normally reached Ending and asked to quit by now; this covers the case where
    // an error stopped it before that.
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
    stopRetrying();
    hideProgress();
}

// ---- report requests, logout and timers ----

void SessionWorkflow::GetSummaryReport() {
    requestReport(Request::Report, false);
}

void SessionWorkflow::requestReport(Request kind, bool automatic) {
    beginRequest(kind, automatic);
    setBusy(true);
    // A report shows no progress window while the window is in the tray, whoever asked for it.
    // armRequestTimeout then starts the request timer instead, which is why it follows this step.
    if (!m_view.hiddenInTray())
        showProgress(tr("Downloading General Summary report..."));
    armRequestTimeout();
    Q_EMIT activityChanged(tr("Downloading General Summary..."));
    setState(SessionState::LoadingReport);
    m_communicator->GetReport("summary");
}

void SessionWorkflow::BtnRefreshClick() {
    stopRetrying();
    m_communicator->UserAction = 1;
    // Sent as Refresh, where GetSummaryReport sends Report: if the service answers that the
    // session has ended, a Refresh may lead to a quiet login, a Report leads to the warning.
    requestReport(Request::Refresh, false);
}

void SessionWorkflow::PageControlChange() {
    // Opening the page loads a report the first time only; while ReportCount is above 0 the one on
    // show is kept.
    if (!m_communicator->HasSession() || ReportCount != 0)
        return;
    requestReport(Request::Report, false);
}

void SessionWorkflow::JvTimerTimer() {
    // The timer repeats by itself, so it is stopped here and armed again when a summary arrives.
    // The ten minutes then run from the answer, and a slow request is not overtaken by the next
    // tick.
    m_jvTimer.stop();
    if (!m_communicator->HasSession())
        return;
    if (networkKnownDown()) {
        waitForNetwork(Request::Refresh);
        return;
    }
    automaticRefresh(false);
}

void SessionWorkflow::LoginTimerTimer() {
    // This timer is not single-shot; left running, it would ask for a report every 750 ms.
    m_loginTimer.stop();
    if (!m_communicator->HasSession())
        return;
    // The report after an automatic login is automatic too.
    requestReport(Request::Report, m_automatic);
}

void SessionWorkflow::Logout() {
    if (!m_communicator->HasSession())
        return;
    showProgress(tr("Logging out..."));
    Q_EMIT activityChanged(tr("Logging out..."));
    m_sessionCommands = false;
    // Done while the state is still the old one: stopRetrying forgets the stored request only in
    // WaitingForNetwork or Retrying, which setState below leaves.
    stopRetrying();
    beginRequest(Request::Logout, false);
    // beginRequest marks whatever is sent from the tray as automatic, and exit() sends the window
    // there just before it logs out. Left so, a failed logout would be tried again instead of
    // reported.
    m_automatic = false; // a logout is always the user's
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
    // Each event adds 2, so 45 events bring the position from 0 to 90 and the 46th gives up. At
    // 500 ms an event that is 23 seconds, the same as RequestTimeoutMs.
    if (m_progressPosition >= 90) {
        // A request given up on is hung up on: an answer that comes later would set up a
        // session behind the box that says the connection failed.
        m_communicator->HangUp();
        if (m_automatic)
            automaticRequestFailed(tr("Vantiro did not answer in time"));
        else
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
    // Only a definite Down counts; any other answer lets requests go out.
    return m_network && m_network->reach() == NetworkStatus::Reach::Down;
}

void SessionWorkflow::waitForNetwork(Request what) {
    // A hint, never a gate: the request goes out when the network is back, and at the latest
    // when the next try is due.
    m_retryRequest = what;
    // Uses the delay that would follow one more failure, without recording one. With no failures
    // so far that is about 30 seconds, after two in a row about 120, each times the jitter.
    m_retryTimer.start(m_retries.delayAfter(m_retries.failures() + 1));
    Q_EMIT activityChanged(tr("Waiting for the network…"));
    setState(SessionState::WaitingForNetwork);
}

// With rearmTimer the next regular refresh is also set, a full interval from now. The timer's own
// tick and retryNow pass false: there the timer starts again once a summary has come in.
void SessionWorkflow::automaticRefresh(bool rearmTimer) {
    m_retryTimer.stop();
    if (rearmTimer) {
        // Not the user's request, whatever came last.
        m_communicator->UserAction = 0;
        if (AutoRefresh)
            m_jvTimer.start();
    }
    requestReport(Request::Refresh, true);
}

void SessionWorkflow::resumedFromSleep() {
    if (isTerminating() || !m_communicator->HasSession())
        return;
    // Refreshed at once when the network is there, else as soon as it is back.
    m_jvTimer.stop();
    if (networkKnownDown()) {
        waitForNetwork(Request::Refresh);
        return;
    }
    automaticRefresh(true);
}

void SessionWorkflow::networkChanged() {
    const bool down = networkKnownDown();
    const bool cameBack = m_networkWasDown && !down;
    // Updated before the early returns, so that the next change is compared with this one. Down
    // followed by up counts as a return; two ups in a row do not, though a waiting or retrying
    // request goes out on either.
    m_networkWasDown = down;
    if (down || isTerminating())
        return;
    if (m_state == SessionState::WaitingForNetwork || m_state == SessionState::Retrying) {
        retryNow();
        return;
    }
    if (cameBack && m_communicator->HasSession())
        automaticRefresh(true);
}

// ---- automatic requests that fail ----

void SessionWorkflow::retryNow() {
    // The state decides, not the timer: a tick or command that comes after another request has
    // taken over does nothing.
    if (isTerminating() ||
        (m_state != SessionState::Retrying && m_state != SessionState::WaitingForNetwork))
        return;
    m_retryTimer.stop();
    m_communicator->UserAction = 0;
    switch (m_retryRequest) {
    case Request::Login:
        // The start's login: the user's course where the window is shown.
        m_communicator->UserAction = 1;
        // A login that only waited for the network goes out as the user's, and its failure shows a
        // box. One that has already failed as automatic stays automatic and is tried again. The
        // state is read here before sendLogin changes it.
        sendLogin(Request::Login, m_state == SessionState::Retrying);
        return;
    case Request::QuietLogin:
        sendLogin(Request::QuietLogin, true);
        return;
    // A report is stored as Refresh and so lands here. If the session has gone meanwhile, a quiet
    // login takes its place, and the follow-up after that login fetches the report.
    default:
        if (m_communicator->HasSession())
            automaticRefresh(false);
        else
            sendLogin(Request::QuietLogin, true);
    }
}

// Leaves the state as it is; a caller that sends a new request sets its own right after.
void SessionWorkflow::stopRetrying() {
    m_retryTimer.stop();
    if (m_state == SessionState::WaitingForNetwork || m_state == SessionState::Retrying)
        m_retryRequest = Request::None;
}

// True means that the workflow deals with the failure itself by trying again. False leaves it to
// the communicator, as for a request of the user's or while the program is ending.
bool SessionWorkflow::takesFailure(const Failure &failure) {
    m_requestTimer.stop();
    if (!m_automatic || isTerminating())
        return false;
    switch (failure.kind) {
    case Failure::Kind::Failed:
        m_failureReason = m_responseUnreadable ? tr("Vantiro's answer cannot be read")
                                               : tr("Vantiro cannot be reached");
        // The transport may name the failure more precisely right after.
        QTimer::singleShot(
            0, this, [this] { guarded([this] { automaticRequestFailed(m_failureReason); }); });
        break;
    case Failure::Kind::Unreachable:
        m_failureReason = tr("Vantiro cannot be reached");
        break;
    case Failure::Kind::HttpStatus:
        m_failureReason = tr("Vantiro answers with HTTP status %1").arg(failure.status);
        break;
    }
    return true;
}

void SessionWorkflow::RequestTimerTimer() {
    // Logout clears m_automatic but does not stop this timer, so a tick left over from an earlier
    // automatic request must not hang up on the logout.
    if (!m_automatic)
        return;
    m_communicator->HangUp();
    automaticRequestFailed(tr("Vantiro did not answer in time"));
}

void SessionWorkflow::automaticRequestFailed(const QString &reason) {
    if (isTerminating())
        return;
    m_requestTimer.stop();
    hideProgress();
    setBusy(false);
    // From here the retry timer alone decides when the next request goes out; the refresh timer
    // starts again with the next summary.
    m_jvTimer.stop();
    m_loginTimer.stop();
    if (m_request != Request::None)
        m_retryRequest = m_request == Request::Report ? Request::Refresh : m_request;
    m_request = Request::None;
    // Has to come before outageText and the count below: failed() records this try, and both read
    // the times and the number it leaves.
    m_retryTimer.start(m_retries.failed(QDateTime::currentDateTime()));
    const QString text = outageText(reason);
    qCInfo(lcSession).noquote() << "automatic request failed:" << text;
    // An outage shorter than one try is not announced.
    if (m_retries.failures() == 2)
        Q_EMIT outageAnnounced(reason);
    Q_EMIT activityChanged(text);
    setState(SessionState::Retrying, text);
}

// Gives, for example, "Vantiro cannot be reached since 10:02; next try 10:04. Report of 09:50."
// The last sentence is left out until a first summary has arrived.
QString SessionWorkflow::outageText(const QString &reason) const {
    const QLocale locale;
    QString text = tr("%1 since %2; next try %3.")
                       .arg(reason, locale.toString(m_retries.since().time(), QLocale::ShortFormat),
                            locale.toString(m_retries.nextTry().time(), QLocale::ShortFormat));
    if (m_lastReport.isValid())
        text += QLatin1Char(' ') +
                tr("Report of %1.").arg(locale.toString(m_lastReport.time(), QLocale::ShortFormat));
    return text;
}

void SessionWorkflow::recovered() {
    m_retryTimer.stop();
    // Read before reset() clears the schedule; afterwards there would be no outage left to end.
    const bool announced = m_retries.outageLasts();
    m_retries.reset();
    m_retryRequest = Request::None;
    if (announced)
        Q_EMIT outageEnded();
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
    // Only a document still being read is dropped; a finished one is left to releaseXmlDoc.
    if (m_xmlDoc.isLoading())
        m_xmlDoc.clear();
}

void SessionWorkflow::HTTPDone(const QByteArray &contentType, qint64 fileSize,
                               const QByteArray &stream) {
    // Reset before the answer is handled, because LoadXMLHeader sets it to 1 again after a login
    // for the report that follows.
    m_communicator->UserAction = 0;
    m_requestTimer.stop();
    auto always = [this, fileSize] {
        releaseXmlDoc();
        Q_EMIT responseHandled();
        hideProgress();
        setBusy(false);
        // Once the transport has let go of the body too.
        if (fileSize >= LargeResponseBytes)
            QTimer::singleShot(0, this, [] { FreedMemory::returnToSystemInBackground(); });
    };
    runAlways(
        [&] {
            // Another content type is not read, but the closing step still runs, so the progress
            // window and the busy cursor go away.
            if (contentType != "text/xml")
                return;
            try {
                if (m_xmlDoc.isLoading())
                    m_xmlDoc.finishLoad(); // read as it arrived
                else
                    m_xmlDoc.load(stream);
                LoadXMLHeader();
            } catch (...) {
                // The error goes on to the transport, which fails the request; takesFailure then
                // reads this flag and says that the answer cannot be read, not that the service
                // cannot be reached.
                m_responseUnreadable = true;
                throw;
            }
        },
        always);
}

void SessionWorkflow::LoadXMLHeader() {
    setBusy(true);
    QByteArray action;
    // action is captured by reference, so the closing step sees what was read even if the handling
    // threw later. If the header could not be read it is empty, and just the busy state ends.
    auto always = [this, &action] {
        if (action == "login" && m_communicator->HasSession()) {
            m_communicator->UserAction = 1;
            m_loginTimer.start();
        } else if (action == "logout" && ExitMarker == QLatin1String("exit")) {
            saveForExitAfterLogout();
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
                // Cleared before the error is handled, so that a session found after the warning
                // box can only come from a newer login.
                m_communicator->SetSession({});
                serviceErrorReceived(XmlFields::fieldText(header, "msg", P::Required).left(255));
            } else if (action != "logout") {
                // The session id is taken over from each successful answer, not just from a
                // login's. What was sent last, not the action named in the answer, then picks the
                // handler.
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
    // Asked before m_request is reset below, since the test depends on the failed request being a
    // Refresh.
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
        // After DoLogout, which would otherwise leave LoggedOff. Only the first line of the
        // message is kept: "Session ended\nPlease log in" becomes "Session ended".
        setState(SessionState::Failed, message.section(u'\n', 0, 0));
    }
    m_view.showSettingsPage(true);
}

// Cannot go round in circles: a refused refresh leads to one quiet login, whose own refusal fails
// the test on LastAction, and whose follow-up is a Report, not a Refresh.
bool SessionWorkflow::mayLogInQuietly() const {
    return m_communicator->LastAction() == "summary" && m_request == Request::Refresh &&
           AutoLogin && !isTerminating() && !m_view.accountName().isEmpty() &&
           !m_view.password().isEmpty();
}

void SessionWorkflow::logInQuietly() {
    // This runs from the event loop a little later, when the user may already have logged in or
    // ended the program.
    if (isTerminating() || m_communicator->HasSession())
        return;
    qCDebug(lcSession) << "the session has ended: logging in again";
    m_communicator->UserAction = 0;
    // Its report is no refresh: a second service error shows its box.
    sendLogin(Request::QuietLogin, true);
}

void SessionWorkflow::loginSucceeded() {
    // A quiet login again after an ended session changes nothing that is stored.
    if (std::exchange(m_request, Request::None) != Request::QuietLogin) {
        try {
            storeAccount();
        } catch (const IniFileError &error) {
            accountNotStored(error.message());
            // Left before recovered() and LoggedIn: accountNotStored has already ended the
            // session, and so LoadXMLHeader starts no follow-up report.
            return;
        }
    }
    recovered();
    m_sessionCommands = true;
    Q_EMIT activityChanged(QString());
    setState(SessionState::LoggedIn);
    if (AutoUpdateCheck && !UpdateCheckArmed) {
        UpdateCheckArmed = true;
        Q_EMIT autoUpdateCheckWanted();
    }
}

void SessionWorkflow::accountNotStored(const QString &reason) {
    // Logged in, but the next start could not log in: the session is ended at the service
    // and here, and the user told why, not that the connection failed.
    m_communicator->UserAction = 1;
    // The communicator is called directly, without the progress window and state change of
    // Logout(), and before SetSession({}), while there is still a session to end.
    m_communicator->Logout();
    m_communicator->SetSession({});
    hideProgress();
    m_dialogs.warning(tr("The account could not be saved: %1. Make the settings file writable "
                         "and log in again.")
                          .arg(reason));
    DoLogout();
}

void SessionWorkflow::saveForExitAfterLogout() {
    try {
        SaveSettingsAndQuit();
    } catch (const IniFileError &error) {
        // The logout is done; the program ends as the exit asked, without the settings.
        qCWarning(lcSession).noquote() << "ending without the settings saved:" << error.message();
        // exit() does not wait for the logout's answer and may have reached Ending already; the
        // quit is then not asked for again.
        if (!isTerminating()) {
            setState(SessionState::Ending);
            Q_EMIT quitRequested();
        }
    }
}

void SessionWorkflow::storeAccount() {
    const QString account = m_view.accountName();
    // Written before the signal: if the file cannot be written, the error leaves here and the
    // password is not passed on.
    m_preferences.setText(Preferences::Text::Username, account);
    // The password itself goes to the keyring; an older file's goes once the keyring has it.
    Q_EMIT accountStored(account, m_view.password());
}

void SessionWorkflow::summaryReceived(const XmlNode &header) {
    // A summary of 0 sites loads nothing, but it still counts as an answer: the report page is
    // shown, the refresh timer armed and an outage ended.
    if (XmlFields::fieldText(header, "sites", XmlFields::Presence::Required) != QLatin1String("0"))
        LoadXMLData();
    m_lastReport = QDateTime::currentDateTime();
    m_view.showReportPage();
    armRefreshTimer();
    m_request = Request::None;
    recovered();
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

// Ends the session on this side only and sends nothing to the service. It can run without a
// session too, as after a failed login, and then still resets timers, requests and the view.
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
    // A refresh that waited for the network, or tried again, has nothing left to refresh.
    m_retryTimer.stop();
    m_requestTimer.stop();
    m_retries.reset();
    m_retryRequest = Request::None;
    m_request = Request::None;
    // A failure already on show keeps its state and text instead of turning into a plain
    // LoggedOff.
    if (m_state != SessionState::Failed)
        setState(SessionState::LoggedOff);
}

void SessionWorkflow::FailedToConnect() {
    DoLogout();
    const QString failed = tr("Connection to Vantiro failed.");
    // Set after DoLogout, which may have set LoggedOff, and before the box, so that the window
    // already shows the failure while the box is open.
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
    // Makes a second call harmless: after a logout both DoLogout and the closing step of HTTPDone
    // may come here.
    if (m_xmlDoc.isActive()) {
        m_xmlDoc.clear();
        m_xmlDoc.setActive(false);
    }
}
