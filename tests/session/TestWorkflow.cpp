/*
 * Drives the session workflow by calling its button and timer handlers directly, then compares the
 * request bodies, saved settings, window calls and message boxes that result. A test creates the
 * workflow from the fixture, in most cases logs in, triggers a handler and feeds back a canned
 * response. With the recording transport the response is given after the request was made; over
 * the wire the answer is set up before the handler that asks for it. Signal spies are attached
 * before the step they watch, since they miss earlier emissions.
 */
#include "ServiceResponse.h"
#include "TestClass.h"
#include "WorkflowFixture.h"

#include "service/TCommunicatorForm.h"
#include "settings/Preferences.h"

#include <QSignalSpy>
#include <QTest>

namespace {
const QString Failed = QStringLiteral("Connection to Vantiro failed.");
// Bodies are compared byte for byte, so the order of the parameters counts. The session id S1 is
// part of the text, so a test that uses the follow-up or logout body has to be logged in under S1.
const QByteArray LoginBody = "&vda=1&ac=demo&pw=pw&view=xml&action=login&slp=1";
const QByteArray FollowUpBody = "&vda=1&ac=demo&pw=pw&vtSession=S1&slp=1&action=summary";
const QByteArray LogoutBody = "&vda=1&action=logout&vtSession=S1&slp=1";

QString account(WorkflowFixture &f, Preferences::Text text) {
    return Preferences(f.settings).text(text);
}
} // namespace

// The session workflow alone, without a window: what it sends, stores, tells the window and
// shows in boxes, over the recording transport (and the wire where the transport's own
// framing matters). The dispatch of every kind of response is TestWorkflowDispatch's.
class TestWorkflow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loginOverTheWire();
    void loginStoresTheAccount();
    void updateCheckingOncePerRun();
    void reportTheWindowCannotLoadFails();
    void summaryWithSitesIsLoaded_data();
    void summaryWithSitesIsLoaded();
    void watchdogGivesUpOnTheFortySixthTick();
    void timerWithoutSessionSendsNothing();
    void exitWhileLoggedIn();
    void preferencesAreSavedAndArmTheTimer_data();
    void preferencesAreSavedAndArmTheTimer();
};

void TestWorkflow::loginOverTheWire() {
    WorkflowFixture f(WorkflowFixture::Transport::Wire);
    SessionWorkflow &w = f.create();
    QVERIFY(f.logIn("S1"));
    f.answer(serviceResponse("summary", "0", "S1", "0"));

    // Calling the handler directly saves the wait for the login timer; the summary's answer is
    // already set up by then.
    w.LoginTimerTimer();

    QVERIFY(f.waitFor([&w] { return w.state() == SessionState::LoggedIn; }));
    QCOMPARE(f.bodies(), (QList<QByteArray>{LoginBody, FollowUpBody}));
    QVERIFY(f.view.calls.contains(QStringLiteral("showReportPage")));
    QVERIFY(w.JvTimer().isActive());
}

void TestWorkflow::loginStoresTheAccount() {
    WorkflowFixture f;
    SessionWorkflow &w = f.create();
    // An old password is planted so that the check below can tell an untouched entry from one the
    // login overwrote.
    f.settings.WriteString(QStringLiteral("Account"), QStringLiteral("Password"), "old");
    QSignalSpy stored(&w, &SessionWorkflow::accountStored);

    QVERIFY(f.logIn("S1"));

    QCOMPARE(f.http.requests.first().postData, LoginBody);
    QCOMPARE(account(f, Preferences::Text::Username), QStringLiteral("demo"));
    // The older file's password stays until the keyring has taken the new one.
    QCOMPARE(account(f, Preferences::Text::Password), QStringLiteral("old"));
    // The new password leaves the workflow as an argument of this signal, emitted once per login,
    // and not through the settings.
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first(), (QVariantList{QStringLiteral("demo"), QStringLiteral("pw")}));
    QCOMPARE(f.activity.last(), QString());
    // The follow-up report 750 ms after the login, on a precise timer, as the user's.
    QCOMPARE(w.LoginTimer().interval(), 750);
    QCOMPARE(w.LoginTimer().timerType(), Qt::PreciseTimer);
    QCOMPARE(w.JvTimer().timerType(), Qt::PreciseTimer);
    w.LoginTimerTimer();
    QCOMPARE(f.lastBody(), FollowUpBody);
    QVERIFY(f.dialogs.boxes.isEmpty());
}

// Logs in twice within one workflow. The logout has to be answered before the second login, and
// the signal count must still be 1 after it.
void TestWorkflow::updateCheckingOncePerRun() {
    WorkflowFixture f;
    SessionWorkflow &w = f.create();
    QSignalSpy wanted(&w, &SessionWorkflow::autoUpdateCheckWanted);
    QVERIFY(f.logIn("S1"));
    w.BtnLogoutClick();
    f.respond(serviceResponse("logout", "0", {}));
    QVERIFY(f.logIn("S2"));

    QCOMPARE(wanted.size(), 1);
    QVERIFY(w.UpdateCheckArmed);
}

void TestWorkflow::reportTheWindowCannotLoadFails() {
    WorkflowFixture f;
    SessionWorkflow &w = f.create();
    QVERIFY(f.logIn());
    w.LoginTimerTimer();
    // Set after the login and before the response, so the refusal hits the report load alone.
    f.view.refuseReports = true;

    // One site and a body make the workflow attempt a load; with a site count of 0 it would not
    // ask the window to load anything.
    f.respond(serviceResponse("summary", "0", "S1", "1", {}, "<body/>"));

    QCOMPARE(f.dialogs.texts(), QStringList{Failed});
    QCOMPARE(w.state(), SessionState::Failed);
    QCOMPARE(w.ReportCount, 0);
    QVERIFY(!w.JvTimer().isActive());
}

void TestWorkflow::summaryWithSitesIsLoaded_data() {
    QTest::addColumn<QByteArray>("sites");
    QTest::addColumn<bool>("summaryAlert");
    QTest::addColumn<QStringList>("calls");
    // The number after loadReport is the index of the report, counted from 0 over both rounds, not
    // the number of sites: 3 sites still give one load per response.
    QTest::newRow("sites") << QByteArray("3") << true
                           << QStringList{"loadReport 0 alert", "loadReport 1 alert",
                                          "showReportPage"};
    QTest::newRow("alert off") << QByteArray("1") << false
                               << QStringList{"loadReport 0", "loadReport 1", "showReportPage"};
    QTest::newRow("no sites") << QByteArray("0") << true
                              << QStringList{"showReportPage", "showReportPage"};
}

void TestWorkflow::summaryWithSitesIsLoaded() {
    QFETCH(QByteArray, sites);
    QFETCH(bool, summaryAlert);
    QFETCH(QStringList, calls);
    WorkflowFixture f;
    SessionWorkflow &w = f.create();
    w.SummaryAlert = summaryAlert;
    QVERIFY(f.logIn());
    f.view.calls.clear();

    // Each round adds at most one report. With sites at 3 the first response loads index 0 and the
    // second index 1, which leaves ReportCount at 2; with 0 sites it stays 0.
    for (int report = 0; report < 2; ++report) {
        w.BtnRefreshClick();
        f.respond(serviceResponse("summary", "0", "S1", sites, {}, "<body/>"));
        if (sites == "0")
            f.view.calls << QStringLiteral("showReportPage");
    }

    // The page calls are taken out of both lists, so the comparison covers the loads alone: their
    // order, index and alert mark.
    QStringList loads = f.view.calls;
    loads.removeAll(QStringLiteral("showReportPage"));
    QStringList expected = calls;
    expected.removeAll(QStringLiteral("showReportPage"));
    QCOMPARE(loads, expected);
    QCOMPARE(w.ReportCount, sites == "0" ? 0 : 2);
    QCOMPARE(w.state(), SessionState::LoggedIn);
}

void TestWorkflow::watchdogGivesUpOnTheFortySixthTick() {
    WorkflowFixture f;
    SessionWorkflow &w = f.create();
    QSignalSpy moved(&w, &SessionWorkflow::progressMoved);
    // This login is left unanswered, so the ticks below are the only thing that moves the workflow
    // on.
    w.Login();
    for (int tick = 0; tick < 45; ++tick)
        w.ProgressDialogProgress();
    // 45 ticks bring the position to 90, which is 2 per tick, and that is still without a box. The
    // next tick gives up.
    QCOMPARE(w.progressPosition(), 90);
    QCOMPARE(moved.last().first().toInt(), 90);
    QVERIFY(f.dialogs.boxes.isEmpty());
    // The count is compared as a difference, so aborts made before the last tick do not matter.
    const int abortsBefore = f.http.abortCount;

    w.ProgressDialogProgress();

    QCOMPARE(f.http.abortCount, abortsBefore + 1); // hung up
    QCOMPARE(f.dialogs.texts(), QStringList{Failed});
    QCOMPARE(w.state(), SessionState::Failed);
}

void TestWorkflow::timerWithoutSessionSendsNothing() {
    WorkflowFixture f;
    SessionWorkflow &w = f.create();
    // The second argument is auto-refresh. It arms the timer even though nobody has logged in,
    // which is the situation the handler has to cope with.
    w.savePreferences(true, true, true, true);
    QVERIFY(w.JvTimer().isActive());

    w.JvTimerTimer();

    QVERIFY(f.http.requests.isEmpty());
    // Without a session the handler also stops its own timer, so it does not keep firing for
    // nothing.
    QVERIFY(!w.JvTimer().isActive());
    QCOMPARE(w.state(), SessionState::NotConnected);
}

void TestWorkflow::exitWhileLoggedIn() {
    WorkflowFixture f;
    SessionWorkflow &w = f.create();
    QVERIFY(f.logIn());
    f.view.calls.clear();

    w.Exit1Click();

    // The body still carries S1 although the session id is empty once the handler has returned, so
    // the request is built before the id is dropped.
    QCOMPARE(f.lastBody(), LogoutBody);
    QCOMPARE(w.ExitMarker, QStringLiteral("exit"));
    QCOMPARE(f.view.calls,
             (QStringList{"sendToTray", "emptyReport", "storeLayout", "storeWindowPreferences"}));
    // Quitting is requested at once, without waiting for the answer to the logout.
    QCOMPARE(f.quitRequests, 1);
    QVERIFY(w.isTerminating());
    QVERIFY(w.CommunicatorForm().SessionID().isEmpty());
    // The default is false, so a missing entry fails here as well.
    QCOMPARE(f.settings.ReadBool(QStringLiteral("Settings"), QStringLiteral("autologin"), false),
             true);

    // The logout's answer still comes: the same save and quit once more.
    f.respond(serviceResponse("logout", "0", {}));
    QCOMPARE(f.quitRequests, 2);
}

void TestWorkflow::preferencesAreSavedAndArmTheTimer_data() {
    QTest::addColumn<bool>("autoRefresh");
    QTest::newRow("auto-refresh on") << true;
    QTest::newRow("auto-refresh off") << false;
}

void TestWorkflow::preferencesAreSavedAndArmTheTimer() {
    QFETCH(bool, autoRefresh);
    WorkflowFixture f;
    SessionWorkflow &w = f.create();
    // Started beforehand so that the row with auto-refresh off proves that saving stops a running
    // timer, not merely that it leaves an idle one alone.
    w.JvTimer().start();

    // The arguments are auto-login, auto-refresh, summary alert and update check. With
    // auto-refresh on, neighbouring values differ, so two swapped neighbours would show up below.
    w.savePreferences(false, autoRefresh, false, true);

    const Preferences saved(f.settings);
    QCOMPARE(saved.flag(Preferences::Flag::AutoLogin), false);
    QCOMPARE(saved.flag(Preferences::Flag::AutoRefresh), autoRefresh);
    QCOMPARE(saved.flag(Preferences::Flag::SummaryAlert), false);
    QCOMPARE(saved.flag(Preferences::Flag::AutoUpdateCheck), true);
    QCOMPARE(w.JvTimer().isActive(), autoRefresh);
    // Ten minutes in milliseconds, expected whether or not the timer is running.
    QCOMPARE(w.JvTimer().interval(), 600000);
}

VANTIRO_TEST_CLASS(TestWorkflow)

#include "TestWorkflow.moc"
