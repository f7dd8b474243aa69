/*
 * Scripts a loopback server's answers, drives the session workflow against it over HTTP, and
 * compares dialogs, request bodies and final state when the service refuses a login or a report.
 * Each test queues its answers in the order the requests will go out, then calls a button or timer
 * handler directly, so it need not wait for a timer to run out. The replies arrive through the
 * event loop, so results are compared after a wait for a dialog or a request count.
 */
#include "ServiceResponse.h"
#include "TestClass.h"
#include "WorkflowFixture.h"

#include "service/TCommunicatorForm.h"

#include <QSignalSpy>
#include <QTest>

namespace {
using Transport = WorkflowFixture::Transport;
const QByteArray Expired = "Your session has expired. Please log in again.";
// The two login bodies differ in slp alone: 1 for the login the user starts, 0 for the one the
// workflow makes by itself.
const QByteArray UserLoginBody = "&vda=1&ac=demo&pw=pw&view=xml&action=login&slp=1";
const QByteArray QuietLoginBody = "&vda=1&ac=demo&pw=pw&view=xml&action=login&slp=0";

// The "1" marks the refusal; the accepted answers in these tests pass "0" there.
QByteArray serviceError(const QByteArray &action, const QByteArray &msg) {
    return serviceResponse(action, "1", {}, {}, msg);
}

QByteArray summaryBody(const QByteArray &session, int userAction) {
    return "&vda=1&ac=demo&pw=pw&vtSession=" + session + "&slp=" + QByteArray::number(userAction) +
           "&action=summary";
}

// Called before create(), so the setting is already stored when the workflow starts.
void setAutoLogin(WorkflowFixture &f, bool on) {
    f.settings.WriteBool(QStringLiteral("Settings"), QStringLiteral("autologin"), on);
}

// The logged-off state as the workflow holds it: no session, nothing out, no timer, Refresh
// and Logout no longer offered, the Settings page with the keys in the user name.
void verifyLoggedOff(WorkflowFixture &f) {
    SessionWorkflow &w = f.workflow();
    QVERIFY(w.CommunicatorForm().SessionID().isEmpty());
    QCOMPARE(w.state(), SessionState::Failed);
    QVERIFY(!w.offersSessionCommands());
    QCOMPARE(f.activity.last(), QString());
    QVERIFY(!w.JvTimer().isActive());
    QVERIFY(!w.LoginTimer().isActive());
    QVERIFY(!f.progressShown);
    QCOMPARE(f.view.calls.last(), QStringLiteral("showSettingsPage focus"));
}
} // namespace

// A session the service has ended (an idle limit, a restart of the service), over the real
// transport: the workflow ends up logged off, and a refresh logs in again by itself once when
// the user asked for automatic logins.
class TestWorkflowExpiredSession : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void serviceErrorLogsOff_data();
    void serviceErrorLogsOff();
    void refreshLogsInAgainQuietly_data();
    void refreshLogsInAgainQuietly();
    void quietLoginFails_data();
    void quietLoginFails();
};

// Two rows keep automatic logins on to show that neither a refused login nor a refused first
// report sets off a quiet login.
void TestWorkflowExpiredSession::serviceErrorLogsOff_data() {
    QTest::addColumn<bool>("autoLogin");
    QTest::addColumn<QString>("request");
    QTest::newRow("login refused") << true << "login";
    QTest::newRow("refresh, auto-login off") << false << "refresh";
    QTest::newRow("report after the user's login") << true << "follow-up";
}

void TestWorkflowExpiredSession::serviceErrorLogsOff() {
    QFETCH(bool, autoLogin);
    QFETCH(QString, request);
    WorkflowFixture f(Transport::Wire);
    setAutoLogin(f, autoLogin);
    SessionWorkflow &w = f.create();
    if (request == QLatin1String("login")) {
        f.answer(serviceError("login", "Invalid account or password."));
        w.Login();
    } else {
        // logIn() stops the follow-up timer, so no summary is out yet and the answer queued next
        // belongs to the request made below.
        QVERIFY(f.logIn());
        f.answer(serviceError("summary", Expired));
        if (request == QLatin1String("refresh"))
            w.BtnRefreshClick();
        else
            w.LoginTimerTimer();
    }

    QVERIFY(f.waitFor([&f] { return !f.dialogs.boxes.isEmpty(); }));
    const QByteArray shown =
        request == QLatin1String("login") ? "Invalid account or password." : Expired;
    QCOMPARE(f.dialogs.boxes, (QList<DialogsRecorder::Box>{{"warning", "Warning", shown}}));
    verifyLoggedOff(f);
    // Nothing more goes out, and Refresh is not offered.
    QTest::qWait(0);
    // A refused login is one request; otherwise there are two, login and summary. A third would be
    // an unwanted quiet login.
    QCOMPARE(f.server.requests.size(), request == QLatin1String("login") ? 1 : 2);
}

// The trigger decides slp in the first summary: 1 for the button, 0 for the timer.
void TestWorkflowExpiredSession::refreshLogsInAgainQuietly_data() {
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<int>("userAction");
    QTest::newRow("Refresh") << "Refresh" << 1;
    QTest::newRow("timer") << "timer" << 0;
}

void TestWorkflowExpiredSession::refreshLogsInAgainQuietly() {
    QFETCH(QString, trigger);
    QFETCH(int, userAction);
    WorkflowFixture f(Transport::Wire);
    // Without a setAutoLogin() call the default applies, and it permits the quiet login.
    SessionWorkflow &w = f.create();
    QSignalSpy stored(&w, &SessionWorkflow::accountStored);
    QVERIFY(f.logIn("S1"));
    w.CommunicatorForm().UserAction = 0; // as after any report
    QCOMPARE(stored.size(), 1);
    // Three answers for three requests: the summary on S1 is refused, the quiet login yields S2,
    // and the summary on S2 succeeds.
    f.answer(serviceError("summary", Expired));
    f.answer(serviceResponse("login", "0", "S2"));
    f.answer(serviceResponse("summary", "0", "S2", "0"));

    if (trigger == QLatin1String("Refresh"))
        w.BtnRefreshClick();
    else
        w.JvTimerTimer();

    QVERIFY(f.waitForRequests(4));
    // The fourth request reaches the server before its answer is handled, so the end of the
    // progress display is awaited too.
    QVERIFY(f.waitFor([&f] { return !f.progressShown; }));
    // The repeated summary carries slp=1 in both rows, even when the timer's slp=0 request began
    // it.
    QCOMPARE(f.bodies(), (QList<QByteArray>{UserLoginBody, summaryBody("S1", userAction),
                                            QuietLoginBody, summaryBody("S2", 1)}));
    QVERIFY(f.dialogs.boxes.isEmpty());
    QCOMPARE(w.CommunicatorForm().SessionID(), QByteArray("S2"));
    QCOMPARE(w.state(), SessionState::LoggedIn);
    QVERIFY(w.offersSessionCommands());
    QVERIFY(w.JvTimer().isActive());
    QTest::qWait(0);
    // The quiet login stores nothing: the keyring is not asked again.
    QCOMPARE(stored.size(), 1);
}

void TestWorkflowExpiredSession::quietLoginFails_data() {
    QTest::addColumn<QByteArray>("loginAnswer");
    QTest::addColumn<QByteArray>("reportAnswer");
    // An empty reportAnswer means that no second summary is expected, hence 3 requests instead of
    // 4.
    QTest::addColumn<QByteArray>("shown");
    QTest::addColumn<int>("requests");
    QTest::newRow("login refused")
        << serviceError("login", "Invalid account or password.") << QByteArray()
        << QByteArray("Invalid account or password.") << 3;
    QTest::newRow("its report refused")
        << serviceResponse("login", "0", "S2") << serviceError("summary", Expired) << Expired << 4;
}

void TestWorkflowExpiredSession::quietLoginFails() {
    QFETCH(QByteArray, loginAnswer);
    QFETCH(QByteArray, reportAnswer);
    QFETCH(QByteArray, shown);
    QFETCH(int, requests);
    WorkflowFixture f(Transport::Wire);
    SessionWorkflow &w = f.create();
    QVERIFY(f.logIn("S1"));
    f.answer(serviceError("summary", Expired));
    f.answer(loginAnswer);
    if (!reportAnswer.isEmpty())
        f.answer(reportAnswer);

    w.BtnRefreshClick();

    QVERIFY(f.waitFor([&f] { return !f.dialogs.boxes.isEmpty(); }));
    // Exactly one box: the first refusal, which led to the quiet login, is not shown, only the one
    // that ended the attempt.
    QCOMPARE(f.dialogs.boxes,
             (QList<DialogsRecorder::Box>{{"warning", "Warning", QString::fromLatin1(shown)}}));
    verifyLoggedOff(f);
    QCOMPARE(f.server.requests.size(), requests);
    // Index 2 is the third request, after the user's login and the refused summary.
    QCOMPARE(f.bodies().at(2), QuietLoginBody);
}

VANTIRO_TEST_CLASS(TestWorkflowExpiredSession)

#include "TestWorkflowExpiredSession.moc"
