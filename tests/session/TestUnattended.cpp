#include "TestClass.h"

#include "ServiceResponse.h"
#include "UnwritablePath.h"
#include "WorkflowFixture.h"

#include "service/TCommunicatorForm.h"

#include <QSignalSpy>
#include <QTest>

namespace {
const QByteArray AutomaticReport = "&vda=1&ac=demo&pw=pw&vtSession=S1&slp=0&action=summary";
const QByteArray QuietLogin = "&vda=1&ac=demo&pw=pw&view=xml&action=login&slp=0";

// How a request fails, through the events the transport raises for it.
void fail(WorkflowFixture &f, const QString &how) {
    HttpTransportEvents &events = f.http.events;
    if (how == QLatin1String("refused")) {
        events.OnAnyError();
        events.OnHostUnreachable();
    } else if (how == QLatin1String("500") || how == QLatin1String("503")) {
        events.OnAnyError();
        events.OnHTTPError(how.toInt(), "<html>down</html>");
    } else if (how == QLatin1String("cut")) {
        events.OnAnyError(); // a body shorter than its declared length
    } else if (how == QLatin1String("malformed")) {
        f.respond("<response><header><action>summ");
    } else if (how == QLatin1String("watchdog")) {
        for (int tick = 0; tick < 46; ++tick)
            f.workflow().ProgressDialogProgress();
    }
}

void addFailures() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("reason");
    QTest::newRow("connection refused") << "refused"
                                        << "Vantiro cannot be reached";
    QTest::newRow("500") << "500"
                         << "Vantiro answers with HTTP status 500";
    QTest::newRow("503") << "503"
                         << "Vantiro answers with HTTP status 503";
    QTest::newRow("body cut halfway") << "cut"
                                      << "Vantiro cannot be reached";
    QTest::newRow("malformed answer") << "malformed"
                                      << "Vantiro's answer cannot be read";
    QTest::newRow("watchdog") << "watchdog"
                              << "Vantiro did not answer in time";
}
} // namespace

// Requests the program sends by itself keep watching through an outage: no box, the session
// and the report stay, and the request goes out again on a schedule; the user's own requests
// keep their boxes and reset the window.
class TestUnattended : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void automaticFailureRetries_data();
    void automaticFailureRetries();
    void userFailureShowsItsBoxes_data();
    void userFailureShowsItsBoxes();
    void retriesBackOffAndAnnounceOnce();
    void hiddenRequestsTimeOut();
    void networkDownIsOnlyAHint();
    void quietLoginRetriesToo();
    void retryNowAndTheUsersRefresh();
    void accountThatCannotBeStored();
    void exitEndsAfterTheLogoutWhenTheSettingsCannotBeWritten();
};

void TestUnattended::automaticFailureRetries_data() {
    addFailures();
}

void TestUnattended::automaticFailureRetries() {
    QFETCH(QString, how);
    QFETCH(QString, reason);
    WorkflowFixture f;
    SessionWorkflow &w = f.create();
    QVERIFY(f.logIn());
    w.LoginTimerTimer();
    f.respond(serviceResponse("summary", "0", "S1", "1", {}, "<body/>"));
    const int reports = w.ReportCount;
    f.view.calls.clear();

    w.JvTimerTimer();
    QVERIFY(w.isAutomaticRequest());
    fail(f, how);
    QTest::qWait(0);

    QVERIFY2(f.dialogs.boxes.isEmpty(), qPrintable(f.dialogs.texts().join('|')));
    QCOMPARE(w.state(), SessionState::Retrying);
    QVERIFY(w.failureText().startsWith(reason + QStringLiteral(" since ")));
    QVERIFY(w.failureText().contains(QStringLiteral("Report of ")));
    QCOMPARE(f.activity.last(), w.failureText());
    QCOMPARE(w.CommunicatorForm().SessionID(), QByteArray("S1")); // still logged in
    QCOMPARE(w.ReportCount, reports);                             // the report stays
    QVERIFY(!f.view.calls.contains(QStringLiteral("hideReport")));
    QVERIFY(w.offersSessionCommands());
    QVERIFY(w.RetryTimer().isActive());
    QCOMPARE(w.RetryTimer().interval(), 30000);

    // The service is back: the next try brings the report.
    const qsizetype sent = f.http.requests.size();
    w.RetryTimer().stop();
    w.retryNow();
    QCOMPARE(f.http.requests.size(), sent + 1);
    QCOMPARE(f.lastBody(), AutomaticReport);
    f.respond(serviceResponse("summary", "0", "S1", "1", {}, "<body/>"));
    QCOMPARE(w.state(), SessionState::LoggedIn);
    QCOMPARE(w.ReportCount, reports + 1);
    QVERIFY(w.JvTimer().isActive());
    QVERIFY(!w.RetryTimer().isActive());
    QVERIFY(f.dialogs.boxes.isEmpty());
}

void TestUnattended::userFailureShowsItsBoxes_data() {
    addFailures();
}

void TestUnattended::userFailureShowsItsBoxes() {
    QFETCH(QString, how);
    WorkflowFixture f;
    SessionWorkflow &w = f.create();
    QVERIFY(f.logIn());

    w.BtnRefreshClick();
    QVERIFY(!w.isAutomaticRequest());
    fail(f, how);
    QTest::qWait(0);

    QVERIFY(!f.dialogs.boxes.isEmpty());
    QCOMPARE(f.dialogs.boxes.first(),
             (DialogsRecorder::Box{"warning", "Warning", "Connection to Vantiro failed."}));
    if (how == QLatin1String("refused"))
        QVERIFY(f.dialogs.texts().value(1).startsWith(QStringLiteral("Error id: 0x002.")));
    else if (how.front().isDigit())
        QVERIFY(f.dialogs.texts().value(1).startsWith(QStringLiteral("Error Id: 0x") + how));
    else
        QCOMPARE(f.dialogs.boxes.size(), 1);
    QCOMPARE(w.state(), SessionState::Failed);
    QVERIFY(w.CommunicatorForm().SessionID().isEmpty());
    QVERIFY(f.view.calls.contains(QStringLiteral("hideReport")));
    QVERIFY(!w.RetryTimer().isActive());
}

void TestUnattended::retriesBackOffAndAnnounceOnce() {
    WorkflowFixture f;
    SessionWorkflow &w = f.create();
    QSignalSpy announced(&w, &SessionWorkflow::outageAnnounced);
    QSignalSpy ended(&w, &SessionWorkflow::outageEnded);
    QVERIFY(f.logIn());
    w.JvTimerTimer();
    fail(f, "503");
    QTest::qWait(0);
    QCOMPARE(announced.size(), 0); // shorter than one try: nothing said

    QList<int> delays{w.RetryTimer().interval()};
    for (int attempt = 0; attempt < 6; ++attempt) {
        w.retryNow();
        fail(f, "503");
        QTest::qWait(0);
        delays << w.RetryTimer().interval();
    }

    QCOMPARE(delays, (QList<int>{30000, 60000, 120000, 240000, 480000, 600000, 600000}));
    QCOMPARE(announced.size(), 1);
    QCOMPARE(announced.first().first().toString(),
             QStringLiteral("Vantiro answers with HTTP status 503"));
    QVERIFY(f.dialogs.boxes.isEmpty());
    w.retryNow();
    f.respond(serviceResponse("summary", "0", "S1", "0"));
    QCOMPARE(ended.size(), 1);
    QCOMPARE(w.state(), SessionState::LoggedIn);
}

void TestUnattended::hiddenRequestsTimeOut() {
    WorkflowFixture f;
    SessionWorkflow &w = f.create();
    QVERIFY(f.logIn());
    f.view.inTray = true;
    QSignalSpy shown(&w, &SessionWorkflow::progressShown);

    // Even the user's refresh from the tray's menu is automatic while the window is hidden.
    w.BtnRefreshClick();

    QVERIFY(w.isAutomaticRequest());
    QCOMPARE(shown.size(), 0); // no progress window, so no watchdog: a time-out of its own
    QCOMPARE(w.JvTimer().timerType(), Qt::PreciseTimer);
    QVERIFY(w.RequestTimer().isActive());
    QCOMPARE(w.RequestTimer().interval(), 23000);
    const int abortsBefore = f.http.abortCount;
    w.RequestTimer().stop();
    w.RequestTimerTimer();
    QTest::qWait(0);
    QCOMPARE(w.state(), SessionState::Retrying);
    QCOMPARE(f.http.abortCount, abortsBefore + 1); // hung up
    QVERIFY(w.failureText().startsWith(QStringLiteral("Vantiro did not answer in time")));
    QVERIFY(f.dialogs.boxes.isEmpty());
}

void TestUnattended::networkDownIsOnlyAHint() {
    WorkflowFixture f;
    SessionWorkflow &w = f.create();
    QVERIFY(f.logIn());
    f.networkStatus.set(NetworkStatus::Reach::Down);
    const qsizetype sent = f.http.requests.size();

    w.JvTimerTimer();
    QCOMPARE(w.state(), SessionState::WaitingForNetwork);
    QCOMPARE(f.http.requests.size(), sent);
    // The system never says the network is back: the next try goes out all the same.
    QVERIFY(w.RetryTimer().isActive());
    QCOMPARE(w.RetryTimer().interval(), 30000);
    w.RetryTimer().stop();
    w.retryNow();

    QCOMPARE(f.http.requests.size(), sent + 1);
    QCOMPARE(f.lastBody(), AutomaticReport);
    f.respond(serviceResponse("summary", "0", "S1", "0"));
    QCOMPARE(w.state(), SessionState::LoggedIn);
}

void TestUnattended::quietLoginRetriesToo() {
    WorkflowFixture f;
    SessionWorkflow &w = f.create();
    QVERIFY(f.logIn());
    w.JvTimerTimer();
    f.respond(serviceResponse("summary", "1", {}, {}, "Your session has expired."));
    QTest::qWait(0); // the quiet login goes out
    QCOMPARE(f.lastBody(), QuietLogin);

    fail(f, "refused");
    QTest::qWait(0);
    QCOMPARE(w.state(), SessionState::Retrying);
    QVERIFY(f.dialogs.boxes.isEmpty());

    w.retryNow();
    QCOMPARE(f.lastBody(), QuietLogin);
    f.respond(serviceResponse("login", "0", "S2"));
    QCOMPARE(w.state(), SessionState::LoggedIn);
    QVERIFY(f.dialogs.boxes.isEmpty());
}

void TestUnattended::retryNowAndTheUsersRefresh() {
    WorkflowFixture f;
    SessionWorkflow &w = f.create();
    QVERIFY(f.logIn());
    w.JvTimerTimer();
    fail(f, "refused");
    QTest::qWait(0);
    QCOMPARE(w.state(), SessionState::Retrying);

    // Refresh (F5) stays the user's: its failure shows the boxes and logs off.
    w.BtnRefreshClick();
    QVERIFY(!w.RetryTimer().isActive());
    fail(f, "refused");
    QCOMPARE(f.dialogs.texts().first(), QStringLiteral("Connection to Vantiro failed."));
    QCOMPARE(w.state(), SessionState::Failed);
    // Retry Now does nothing once nothing waits for a try.
    const qsizetype sent = f.http.requests.size();
    w.retryNow();
    QCOMPARE(f.http.requests.size(), sent);
}

// A login that succeeds while the settings file cannot be written: the box names the file
// and says what to do, the session is ended at the service, and no "connection failed".
void TestUnattended::accountThatCannotBeStored() {
    WorkflowFixture f;
    SessionWorkflow &w = f.create();
    const UnwritablePath readOnly(f.folder.path());
    if (!readOnly.isDone())
        QSKIP(qPrintable(readOnly.error()));
    w.Login();

    f.respond(serviceResponse("login", "0", "S1"));

    const QString file = f.folder.filePath(QStringLiteral("vantiro.ini"));
    QCOMPARE(f.dialogs.texts(),
             QStringList{QStringLiteral("The account could not be saved: Unable to write to ") +
                         file +
                         QStringLiteral(". Make the settings file writable and log in again.")});
    QCOMPARE(f.lastBody(), QByteArray("&vda=1&action=logout&vtSession=S1&slp=1"));
    QVERIFY(w.CommunicatorForm().SessionID().isEmpty());
    QCOMPARE(w.state(), SessionState::LoggedOff);
    QVERIFY(!w.LoginTimer().isActive());
}

// Exit asked to end without the settings: the logout's answer that follows ends the program
// too, and is not taken for a failed connection.
void TestUnattended::exitEndsAfterTheLogoutWhenTheSettingsCannotBeWritten() {
    WorkflowFixture f;
    SessionWorkflow &w = f.create();
    QVERIFY(f.logIn());
    const UnwritablePath readOnly(f.folder.path());
    if (!readOnly.isDone())
        QSKIP(qPrintable(readOnly.error()));
    f.dialogs.answers << true; // exit without saving

    w.Exit1Click();
    QCOMPARE(f.quitRequests, 1);
    f.respond(serviceResponse("logout", "0", {}));

    QCOMPARE(f.quitRequests, 2);
    QCOMPARE(f.dialogs.boxes.size(), 1); // the question only
    QCOMPARE(f.dialogs.boxes.first().kind, QStringLiteral("question"));
    QVERIFY(w.isTerminating());
}

VANTIRO_TEST_CLASS(TestUnattended)

#include "TestUnattended.moc"
