/*
 * Runs the workflow against a scripted loopback HTTP server and checks how each kind of answer
 * moves the session. A test scripts the answer first, then triggers the request through a handler
 * and waits on the event loop until the expected effect shows. Request counts include the login,
 * so the first request after it is number 2. Failures are told apart by what they leave behind: a
 * box and a dropped session, or for an ignored content type just a hidden progress display. The
 * data tables vary the answer while the test body stays the same.
 */
#include "ServiceResponse.h"
#include "TestClass.h"
#include "WorkflowFixture.h"

#include "BuildConfig.h"
#include "service/TCommunicatorForm.h"
#include "settings/Preferences.h"

#include <QSignalSpy>
#include <QTest>

namespace {
using Transport = WorkflowFixture::Transport;
const QString Failed = QStringLiteral("Connection to Vantiro failed.");
// Compared byte for byte with what the server received, so parameter order matters. The two bodies
// below contain S1 and fit only a session with that id.
const QByteArray LoginBody = "&vda=1&ac=demo&pw=pw&view=xml&action=login&slp=1";
const QByteArray FollowUpSummaryBody = "&vda=1&ac=demo&pw=pw&vtSession=S1&slp=1&action=summary";
const QByteArray LogoutBody = "&vda=1&action=logout&vtSession=S1&slp=1";

// Matches by substring, so a load counts whatever its index and whether or not it carries the
// alert mark.
bool loadedAReport(const QStringList &calls) {
    return calls.filter(QStringLiteral("loadReport")).size() > 0;
}
} // namespace

// The dispatch of every response, over the real HTTP transport against a scripted service:
// what goes out, what is stored, which boxes come, where the session stands, and what the
// window is asked to show.
class TestWorkflowDispatch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loginSuccessAndFollowUpReport();
    void serviceError_data();
    void serviceError();
    void ignoredContentTypes_data();
    void ignoredContentTypes();
    void undispatchableResponses_data();
    void undispatchableResponses();
    void summaryIsShown_data();
    void summaryIsShown();
    void malformedReportIsRefused_data();
    void malformedReportIsRefused();
    void emptySessionIdInSummaryEndsTheSession();
    void logout();
    void exitWhileLoggedIn();
    void watchdogHangsUp_data();
    void watchdogHangsUp();
    void refreshWithoutSessionSendsNothing();
    void summaryPageRequestsFirstReportOnly();
    void transportFailures_data();
    void transportFailures();
};

void TestWorkflowDispatch::loginSuccessAndFollowUpReport() {
    WorkflowFixture f(Transport::Wire);
    SessionWorkflow &w = f.create();
    QSignalSpy stored(&w, &SessionWorkflow::accountStored);
    // The answer carries the id S1, which must turn up as the session id and again in the body of
    // the follow-up request.
    f.answer(serviceResponse("login", "0", "S1"));
    w.Login();
    QVERIFY(f.waitFor([&w] { return w.state() == SessionState::LoggedIn; }));

    QCOMPARE(f.bodies(), QList<QByteArray>{LoginBody});
    QCOMPARE(w.CommunicatorForm().SessionID(), QByteArray("S1"));
    QCOMPARE(f.activity.last(), QString());
    QVERIFY(w.offersSessionCommands());
    QVERIFY(!f.progressShown);
    QCOMPARE(f.settings.ReadString("Account", "Username", "?"), QStringLiteral("demo"));
    // The password goes to the window's keyring flow, never into the file.
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first(), (QVariantList{QStringLiteral("demo"), QStringLiteral("pw")}));
    QVERIFY2(!f.iniText().contains("Password="), "the session writes no password");
    QVERIFY(w.UpdateCheckArmed);
    QVERIFY(w.LoginTimer().isActive());
    QCOMPARE(w.LoginTimer().interval(), 750);
    QVERIFY(f.dialogs.boxes.isEmpty());

    // The login timer is left to fire by itself here, where other tests call its handler. It needs
    // the event loop, which runs in the wait below, so the answer is in place in time.
    f.answer(summaryResponse("0"));
    QVERIFY(f.waitForRequests(2));
    QCOMPARE(f.bodies().last(), FollowUpSummaryBody);
    // The timer fires once per login; were it still active, the summary would be requested again.
    QVERIFY(!w.LoginTimer().isActive());
    QVERIFY(f.progressShown);
    QCOMPARE(f.progressText, QStringLiteral("Downloading General Summary report..."));
    QCOMPARE(f.activity.last(), QStringLiteral("Downloading General Summary..."));
    QVERIFY(f.waitFor([&f] { return !f.progressShown; }));
}

void TestWorkflowDispatch::serviceError_data() {
    QTest::addColumn<QByteArray>("msg");
    QTest::addColumn<QString>("shown");
    QTest::newRow("short") << QByteArray("Invalid account or password.")
                           << QStringLiteral("Invalid account or password.");
    // 296 characters: 254 times a, then b as the 255th, c as the 256th and 40 times z. The shown
    // text must end with b, so a cut one place too early loses the b and one too late lets the c
    // through.
    const QByteArray longMessage = QByteArray(254, 'a') + "bc" + QByteArray(40, 'z');
    QTest::newRow("cut after 255") << longMessage << QString(QByteArray(254, 'a') + "b");
    QTest::newRow("300 characters") << QByteArray(300, 'x') << QString(255, u'x');
    // An empty message is still a message: a box with no text is expected. A response without the
    // msg element is a different case, covered by the undispatchable responses.
    QTest::newRow("empty") << QByteArray("") << QString();
}

void TestWorkflowDispatch::serviceError() {
    QFETCH(QByteArray, msg);
    QFETCH(QString, shown);
    WorkflowFixture f(Transport::Wire);
    // The account is emptied and the settings page is then expected with the focus mark. The
    // malformed report test keeps its account and expects the page without it.
    f.view.account.clear();
    SessionWorkflow &w = f.create();
    // An id is planted so that the check for an empty one proves the error cleared it. The S1 in
    // the error response must not be taken over either.
    w.CommunicatorForm().SetSession("OLD");
    f.answer(serviceResponse("login", "7", "S1", "0", msg));

    w.Login();

    QVERIFY(f.waitFor([&f] { return !f.dialogs.boxes.isEmpty(); }));
    // The whole list is compared, so a second box would fail the test just as a wrong kind, title
    // or text would.
    QCOMPARE(f.dialogs.boxes, (QList<DialogsRecorder::Box>{{"warning", "Warning", shown}}));
    QVERIFY(w.CommunicatorForm().SessionID().isEmpty());
    QCOMPARE(w.state(), SessionState::Failed);
    // The stored failure text is cut in the same way as the text in the box.
    QCOMPARE(w.failureText(), shown);
    // The Settings page, the keys in the user name.
    QCOMPARE(f.view.calls.last(), QStringLiteral("showSettingsPage focus"));
    QVERIFY(!w.LoginTimer().isActive());
    QVERIFY(!f.progressShown);
}

// The content type has to match exactly: a charset parameter or different letter case is enough
// for the response to be passed over.
void TestWorkflowDispatch::ignoredContentTypes_data() {
    QTest::addColumn<QByteArray>("contentType");
    QTest::newRow("html") << QByteArray("text/html");
    QTest::newRow("xml with charset") << QByteArray("text/xml; charset=utf-8");
    QTest::newRow("upper case") << QByteArray("TEXT/XML");
    QTest::newRow("missing") << QByteArray();
}

void TestWorkflowDispatch::ignoredContentTypes() {
    QFETCH(QByteArray, contentType);
    WorkflowFixture f(Transport::Wire);
    f.view.account.clear();
    SessionWorkflow &w = f.create();
    QSignalSpy hidden(&w, &SessionWorkflow::progressHidden);
    // The body is a valid login success, so the content type alone decides that it is ignored.
    f.answer(serviceResponse("login", "0", "S1"), contentType);
    w.Login();
    // Checked before the event loop runs, so that the wait below really sees the progress go from
    // shown to hidden.
    QVERIFY(f.progressShown);

    QVERIFY(f.waitFor([&f] { return !f.progressShown; }));

    QCOMPARE(hidden.size(), 1);
    QVERIFY(w.CommunicatorForm().SessionID().isEmpty());
    // Still logging in as far as anyone can tell: the window keeps "Not Connected".
    QCOMPARE(f.states, QStringList{"LoggingIn"});
    QCOMPARE(f.activity.last(), QStringLiteral("Logging in..."));
    QVERIFY(f.dialogs.boxes.isEmpty());
    QVERIFY(!w.LoginTimer().isActive());
}

// Each row lacks something the dispatch needs: well-formed XML, the header, the action or the eid.
// A successful login also needs a session id, and an error needs its msg. An argument given as {}
// leaves the element out, which is not the same as an empty element.
void TestWorkflowDispatch::undispatchableResponses_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("empty body") << QByteArray();
    QTest::newRow("not xml") << QByteArray("<html><body>oops");
    QTest::newRow("malformed") << QByteArray("<response><header>");
    QTest::newRow("no header") << QByteArray("<response><head/></response>");
    QTest::newRow("no header at all") << QByteArray("<response/>");
    QTest::newRow("no eid") << serviceResponse("login", {}, "S1");
    QTest::newRow("only an action") << QByteArray("<r><header><action>login</action></header></r>");
    QTest::newRow("no action") << serviceResponse({}, "0", "S1");
    QTest::newRow("only an eid") << QByteArray("<r><header><eid>0</eid></header></r>");
    QTest::newRow("no sessionid") << serviceResponse("login", "0", {});
    // The eid reports an error, but there is no text to show for it, so the general failure box is
    // expected and not a service warning.
    QTest::newRow("error without msg") << serviceResponse("login", "1", "S1");
}

// Unlike an ignored content type, these responses have the right type and unusable content, and
// end in a failure box and the Failed state.
void TestWorkflowDispatch::undispatchableResponses() {
    QFETCH(QByteArray, body);
    WorkflowFixture f(Transport::Wire);
    SessionWorkflow &w = f.create();
    QSignalSpy busy(&w, &SessionWorkflow::busyChanged);
    f.answer(body);
    w.Login();

    QVERIFY(f.waitFor([&f] { return !f.dialogs.boxes.isEmpty(); }));

    QCOMPARE(f.dialogs.texts(), QStringList{Failed});
    QCOMPARE(w.state(), SessionState::Failed);
    QVERIFY(w.CommunicatorForm().SessionID().isEmpty());
    QVERIFY(!f.progressShown);
    // The document has to be closed after the failure, or the half-read response would still be
    // there when the next one arrives.
    QVERIFY(!w.XMLDoc().isActive());
    QCOMPARE(busy.last().first().toBool(), false);
    QVERIFY(!w.LoginTimer().isActive());

    // The next request goes out and is answered normally.
    QVERIFY(f.logIn("S2"));
    // Still the one box from the failed attempt; the second login adds none.
    QCOMPARE(f.dialogs.boxes.size(), 1);
}

void TestWorkflowDispatch::summaryIsShown_data() {
    QTest::addColumn<QByteArray>("sites");
    QTest::addColumn<int>("reportCount");
    QTest::newRow("without sites") << QByteArray("0") << 0;
    QTest::newRow("one site") << QByteArray("1") << 1;
}

void TestWorkflowDispatch::summaryIsShown() {
    QFETCH(QByteArray, sites);
    QFETCH(int, reportCount);
    WorkflowFixture f(Transport::Wire);
    SessionWorkflow &w = f.create();
    QVERIFY(f.logIn());
    // Drops the calls made during login, because the whole list is compared below.
    f.view.calls.clear();
    f.answer(summaryResponse(sites));

    // Called directly, so the summary goes out without the wait for the timer.
    w.LoginTimerTimer();

    QVERIFY(f.waitForRequests(2));
    QVERIFY(f.waitFor([&f] { return f.view.calls.contains(QStringLiteral("showReportPage")); }));
    QCOMPARE(w.ReportCount, reportCount);
    const QStringList calls = reportCount == 0
                                  ? QStringList{"showReportPage"}
                                  : QStringList{"loadReport 0 alert", "showReportPage"};
    // The load has to come before the page is shown. Without sites there is no load, but the page
    // is shown all the same.
    QCOMPARE(f.view.calls, calls);
    QCOMPARE(w.state(), SessionState::LoggedIn);
    QVERIFY(!f.progressShown);
    QVERIFY(w.JvTimer().isActive());
    QCOMPARE(w.JvTimer().interval(), 600000);
    // The login and one summary: showing the report must not trigger another request.
    QCOMPARE(f.server.requests.size(), 2);
}

void TestWorkflowDispatch::malformedReportIsRefused_data() {
    QTest::addColumn<QByteArray>("response");
    // Changes the declared encoding and leaves the bytes as they are. The parameter is taken by
    // value, so the replacement works on a copy. Byte E9 is a valid letter in windows-1252, but in
    // UTF-8 it opens a three-byte sequence and cannot stand alone.
    const auto declaredUtf8 = [](QByteArray response) {
        return response.replace("encoding=\"windows-1252\"", "encoding=\"UTF-8\"");
    };
    QTest::newRow("bare &") << summaryResponse("1", manySites(1, "AT&T"));
    QTest::newRow("not UTF-8") << declaredUtf8(summaryResponse("1", manySites(1, "Caf\xE9")));
    // The entity comes from HTML. XML itself predefines just amp, lt, gt, apos and quot, so
    // without a declaration the reference is an error.
    QTest::newRow("undefined entity") << summaryResponse("1", manySites(1, "A&nbsp;B"));
    // The fault comes long after the first pieces of the body have been read.
    QTest::newRow("bare & after 100 sites") << summaryResponse("100", manySites(100, "AT&T"));
    QTest::newRow("not UTF-8 after 100 sites")
        << declaredUtf8(summaryResponse("100", manySites(100, "Caf\xE9")));
}

// A report with a fault anywhere in it counts as a failed connection: nothing reaches the window,
// no report is counted and the session is dropped.
void TestWorkflowDispatch::malformedReportIsRefused() {
    QFETCH(QByteArray, response);
    WorkflowFixture f(Transport::Wire);
    SessionWorkflow &w = f.create();
    QVERIFY(f.logIn());
    f.view.calls.clear();
    f.answer(response);

    w.LoginTimerTimer();

    QVERIFY(f.waitFor([&f] { return !f.dialogs.boxes.isEmpty(); }));
    QCOMPARE(f.dialogs.texts(), QStringList{Failed});
    QCOMPARE(w.state(), SessionState::Failed);
    QCOMPARE(f.activity.last(), QString());
    QCOMPARE(w.ReportCount, 0);
    QVERIFY(w.CommunicatorForm().SessionID().isEmpty());
    // Nodes read before the fault must be gone too, which matters for the rows where it follows
    // many good sites.
    QVERIFY(!w.XMLDoc().hasNodes());
    QVERIFY(!loadedAReport(f.view.calls));
    QCOMPARE(f.view.calls.last(), QStringLiteral("showSettingsPage"));
}

void TestWorkflowDispatch::emptySessionIdInSummaryEndsTheSession() {
    WorkflowFixture f(Transport::Wire);
    SessionWorkflow &w = f.create();
    QVERIFY(f.logIn());
    // The id is present but empty, and the workflow takes it over as the new session id. That
    // leaves it without a session although the response reports no error.
    f.answer(serviceResponse("summary", "0", "", "0"));
    w.LoginTimerTimer();
    QVERIFY(f.waitForRequests(2));
    QVERIFY(f.waitFor([&w] { return w.CommunicatorForm().SessionID().isEmpty(); }));

    w.JvTimerTimer();

    // The login and the summary. The refresh handler must not add a third request once the id is
    // empty.
    QCOMPARE(f.server.requests.size(), 2);
}

void TestWorkflowDispatch::logout() {
    WorkflowFixture f(Transport::Wire);
    SessionWorkflow &w = f.create();
    QVERIFY(f.logIn());
    // The response has no session id. For a logout that is fine, while a login without one is
    // refused.
    f.answer(serviceResponse("logout", "0", {}));

    w.BtnLogoutClick();
    QCOMPARE(f.progressText, QStringLiteral("Logging out..."));
    QCOMPARE(f.activity.last(), QStringLiteral("Logging out..."));
    // The commands are withdrawn as soon as the logout is under way, before its answer has been
    // read.
    QVERIFY(!w.offersSessionCommands());
    QVERIFY(f.waitFor([&w] { return w.state() == SessionState::LoggedOff; }));

    QCOMPARE(f.bodies().last(), LogoutBody);
    QVERIFY(w.CommunicatorForm().SessionID().isEmpty());
    QVERIFY(!w.offersSessionCommands());
    QVERIFY(!f.progressShown);
    // A plain logout must not quit; the answer to a logout sent by the exit command does.
    QCOMPARE(f.quitRequests, 0);
    QVERIFY(f.dialogs.boxes.isEmpty());
}

void TestWorkflowDispatch::exitWhileLoggedIn() {
    WorkflowFixture f(Transport::Wire);
    SessionWorkflow &w = f.create();
    QVERIFY(f.logIn());
    // Scripted before the exit because the handler sends the logout itself.
    f.answer(serviceResponse("logout", "0", {}));

    w.Exit1Click();

    // Read right after the handler returns, so this first request to quit did not depend on the
    // answer from the server.
    QCOMPARE(f.quitRequests, 1);
    QVERIFY(f.view.calls.contains(QStringLiteral("storeLayout")));
    QVERIFY(f.waitForRequests(2));
    QCOMPARE(f.bodies().last(), LogoutBody);
    // A logout response that still arrives saves once more and asks to quit again.
    QVERIFY(f.waitFor([&f] { return f.quitRequests == 2; }));
    QCOMPARE(f.view.calls.count(QStringLiteral("storeLayout")), 2);
}

// The value is a marker, not a byte count: 0 sends nothing and a negative number sends the head
// and half of the body.
void TestWorkflowDispatch::watchdogHangsUp_data() {
    QTest::addColumn<int>("sentBeforeWatchdog");
    QTest::newRow("nothing sent") << 0;
    QTest::newRow("half of the body sent") << -1;
}

void TestWorkflowDispatch::watchdogHangsUp() {
    QFETCH(int, sentBeforeWatchdog);
    const QByteArray late = serviceResponse("login", "0", "LATE");
    // Written out by hand so that it can be cut at a chosen byte. Content-Length announces the
    // whole body, so the client keeps waiting after the first part.
    const QByteArray whole = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " +
                             QByteArray::number(late.size()) + "\r\n\r\n" + late;
    // Holds back half of the body, rounded down. With a body of 201 bytes the last 100 are kept,
    // and the head and the first 101 bytes go out.
    const qsizetype sent = sentBeforeWatchdog < 0 ? whole.size() - late.size() / 2 : 0;

    WorkflowFixture f(Transport::Wire);
    SessionWorkflow &w = f.create();
    // The service says nothing more for now.
    const QList<QByteArray> writes =
        sent > 0 ? QList<QByteArray>{whole.left(sent)} : QList<QByteArray>{};
    f.answer(LoopbackHttpServer::Script{writes, false});
    w.Login();
    QVERIFY(f.waitForRequests(1));
    // Waits until the document has begun to load, so that the watchdog interrupts a response that
    // is partly read. With nothing sent there is no such state to wait for.
    if (sent > 0)
        QVERIFY(f.waitFor([&w] { return w.XMLDoc().isLoading(); }));
    // 45 ticks reach position 90 and must not give up yet; the single tick after the checks does.
    for (int tick = 1; tick <= 45; ++tick)
        w.ProgressDialogProgress();
    QCOMPARE(w.progressPosition(), 90);
    QCOMPARE(f.progressPosition, 90);
    QVERIFY(f.dialogs.boxes.isEmpty());

    w.ProgressDialogProgress();

    QCOMPARE(f.dialogs.texts(), QStringList{Failed});
    QVERIFY(!f.progressShown);
    QCOMPARE(w.state(), SessionState::Failed);
    QVERIFY(!w.XMLDoc().isLoading());
    // The connection is closed from this side: the rest of the answer finds nobody.
    QVERIFY(f.waitFor([&f] { return f.server.closedConnections == 1; }));
    QCOMPARE(f.server.answerHeld(whole.mid(sent)), 0);
    QVERIFY(!w.CommunicatorForm().HTTP.isBusy());
    // State, session id and boxes are checked once more after the rest was offered: the id LATE
    // must not be taken over, and no second box may appear.
    QCOMPARE(w.state(), SessionState::Failed);
    QCOMPARE(w.CommunicatorForm().SessionID(), QByteArray());
    QCOMPARE(f.dialogs.texts(), QStringList{Failed});
    QVERIFY(!w.LoginTimer().isActive());
}

void TestWorkflowDispatch::refreshWithoutSessionSendsNothing() {
    WorkflowFixture f(Transport::Wire);
    SessionWorkflow &w = f.create();
    QVERIFY(f.logIn());
    // Fails the session by hand, which brings the first of the two boxes. The commands are still
    // offered afterwards, so a refresh can be asked for without a session.
    w.FailedToConnect();
    QVERIFY(w.offersSessionCommands());

    w.BtnRefreshClick();

    QVERIFY(f.progressShown);
    QCOMPARE(f.progressText, QStringLiteral("Downloading General Summary report..."));
    // Nothing was sent, so no answer can end the progress display. The 46th tick does, and brings
    // the second box.
    for (int tick = 1; tick <= 46; ++tick)
        w.ProgressDialogProgress();
    QCOMPARE(f.dialogs.texts(), (QStringList{Failed, Failed}));
    QCOMPARE(f.server.requests.size(), 1);
}

// Switching pages asks for a summary only while there is a session and no report yet. The call
// before the login and the one after the first report both send nothing, which leaves the login
// and one summary.
void TestWorkflowDispatch::summaryPageRequestsFirstReportOnly() {
    WorkflowFixture f(Transport::Wire);
    SessionWorkflow &w = f.create();
    w.PageControlChange(); // no session: nothing to ask for
    QVERIFY(f.logIn());
    f.answer(summaryResponse("1"));

    w.PageControlChange();
    QVERIFY(f.waitFor([&w] { return w.ReportCount == 1; }));
    w.PageControlChange();

    QCOMPARE(f.server.requests.size(), 2);
}

// The status selects the fault: a negative value points the client at a closed port, a positive
// one is sent as the HTTP status, and 0 sends a 200 whose body is shorter than announced.
void TestWorkflowDispatch::transportFailures_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("texts");
    // Taken from the build configuration, so the expected texts follow the address that is built
    // in.
    const QString support = QString::fromUtf8(BuildConfig::SupportUrl);
    QTest::newRow("unreachable")
        << -1
        << QStringList{Failed,
                       "Error id: 0x002.\n\r\n\rPlease make sure you are connected to the Internet "
                       "and try again.\n\r\n\rContact tech support at " +
                           support + " if the problem persists."};
    // The digits of the status are put behind 0x unchanged: 404 is shown as 0x404 and not
    // converted to hexadecimal.
    QTest::newRow("404") << 404
                         << QStringList{Failed, "Error Id: 0x404.\n\r\n\rPlease visit " + support +
                                                    " and submit a trouble ticket."};
    // A body that breaks off gives the general box alone, without a second one that explains the
    // error.
    QTest::newRow("short body") << 0 << QStringList{Failed};
}

void TestWorkflowDispatch::transportFailures() {
    QFETCH(int, status);
    QFETCH(QStringList, texts);
    WorkflowFixture f(Transport::Wire);
    SessionWorkflow &w = f.create();
    QVERIFY(f.logIn());
    f.view.calls.clear();
    // The address is changed after the login, which still needs the running server.
    if (status < 0)
        w.CommunicatorForm().HTTP.settings.url =
            QStringLiteral("http://127.0.0.1:%1/").arg(LoopbackHttpServer::closedPort());
    else if (status > 0)
        f.answer(LoopbackHttpServer::response("HTTP/1.1 " + QByteArray::number(status) + " Gone",
                                              {"Content-Type: text/html"}, "gone"));
    else
        f.answer(LoopbackHttpServer::response("HTTP/1.1 200 OK",
                                              {"Content-Type: text/xml", "Content-Length: 5000"},
                                              summaryResponse("1")));

    w.BtnRefreshClick();

    // Waits for the number of boxes, not just for the first, because two of the rows expect a
    // second one after the general failure.
    QVERIFY(f.waitFor([&f, &texts] { return f.dialogs.boxes.size() == texts.size(); }));
    QCOMPARE(f.dialogs.texts(), texts);
    QCOMPARE(w.state(), SessionState::Failed);
    QVERIFY(w.CommunicatorForm().SessionID().isEmpty());
    QVERIFY(f.view.calls.contains(QStringLiteral("showSettingsPage")));
    QVERIFY(!f.progressShown);
}

VANTIRO_TEST_CLASS(TestWorkflowDispatch)

#include "TestWorkflowDispatch.moc"
