#include "ServiceResponse.h"
#include "TestClass.h"
#include "WorkflowFixture.h"

#include "service/TCommunicatorForm.h"

#include <QTest>

namespace {
using Reach = NetworkStatus::Reach;
using Transport = WorkflowFixture::Transport;
const QString Waiting = QStringLiteral("Waiting for the network\u2026");
const QByteArray LoginBody = "&vda=1&ac=demo&pw=pw&view=xml&action=login&slp=1";
const QByteArray AutomaticSummaryBody = "&vda=1&ac=demo&pw=pw&vtSession=S1&slp=0&action=summary";

// Logged in as demo over the wire with the follow-up report left out, the network up.
bool logInWithNetwork(WorkflowFixture &f) {
    f.networkStatus.set(Reach::Up);
    if (!f.logIn("S1"))
        return false;
    f.workflow().CommunicatorForm().UserAction = 0; // as after any report
    return true;
}
} // namespace

// Sleep and a network that comes and goes, over the real transport: an automatic refresh, and
// the auto-login at start, wait for the network instead of failing; waking up and the
// network's return refresh. The network's reach is scripted; waking up is the call the
// window makes when the sleep watcher reports it.
class TestWorkflowNetwork : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void autoLoginWaitsForTheNetwork_data();
    void autoLoginWaitsForTheNetwork();
    void refreshWaitsForTheNetwork_data();
    void refreshWaitsForTheNetwork();
    void wakingUpRefreshes_data();
    void wakingUpRefreshes();
};

void TestWorkflowNetwork::autoLoginWaitsForTheNetwork_data() {
    QTest::addColumn<int>("atStart");
    QTest::addColumn<QString>("then");
    QTest::newRow("network comes up") << int(Reach::Down) << "up";
    QTest::newRow("wait runs out") << int(Reach::Down) << "time";
    QTest::newRow("user logs in meanwhile") << int(Reach::Down) << "user";
    QTest::newRow("network up") << int(Reach::Up) << "";
    QTest::newRow("nothing reports the network") << int(Reach::Unknown) << "";
}

void TestWorkflowNetwork::autoLoginWaitsForTheNetwork() {
    QFETCH(int, atStart);
    QFETCH(QString, then);
    WorkflowFixture f(Transport::Wire);
    f.networkStatus.set(Reach(atStart));
    f.answer(serviceResponse("login", "0", "S1"));
    SessionWorkflow &w = f.create();

    w.logInAtStart();

    if (!then.isEmpty()) {
        QCOMPARE(f.activity.last(), Waiting);
        QCOMPARE(w.state(), SessionState::WaitingForNetwork);
        QVERIFY(w.RetryTimer().isActive());
        // At the latest when the first try after a failure would be due.
        QCOMPARE(w.RetryTimer().interval(), SessionWorkflow::FirstRetryMs);
        QVERIFY(!f.progressShown);
        f.networkStatus.set(Reach::Down); // still down: nothing changes
        QTest::qWait(0);
        QVERIFY(f.server.requests.isEmpty());
        QCOMPARE(w.state(), SessionState::WaitingForNetwork);
        if (then == QLatin1String("up"))
            f.networkStatus.set(Reach::Up);
        else if (then == QLatin1String("time"))
            w.retryNow();
        else
            w.Login();
        // The login is on its way: no longer waiting, not logged in yet.
        QCOMPARE(w.state(), SessionState::LoggingIn);
        QVERIFY(w.CommunicatorForm().SessionID().isEmpty());
    }

    QVERIFY(f.waitForRequests(1));
    QCOMPARE(f.bodies(), QList<QByteArray>{LoginBody});
    QVERIFY(!w.RetryTimer().isActive());
    QVERIFY(f.waitFor([&w] { return w.state() == SessionState::LoggedIn; }));
    QCOMPARE(f.server.requests.size(), 1);
    QVERIFY(f.dialogs.boxes.isEmpty());
}

void TestWorkflowNetwork::refreshWaitsForTheNetwork_data() {
    QTest::addColumn<bool>("timerFires");
    QTest::newRow("the timer's refresh waits") << true;
    QTest::newRow("the network comes back") << false;
}

void TestWorkflowNetwork::refreshWaitsForTheNetwork() {
    QFETCH(bool, timerFires);
    WorkflowFixture f(Transport::Wire);
    SessionWorkflow &w = f.create();
    QVERIFY(logInWithNetwork(f));
    f.networkStatus.set(Reach::Down);
    QCOMPARE(f.server.requests.size(), 1);

    if (timerFires) {
        w.JvTimerTimer();
        QCOMPARE(f.activity.last(), Waiting);
        QCOMPARE(w.state(), SessionState::WaitingForNetwork);
        QVERIFY(!f.progressShown);
        QTest::qWait(0);
        QCOMPARE(f.server.requests.size(), 1);
        // The session is still held; the window keeps "Logged In".
        QCOMPARE(w.CommunicatorForm().SessionID(), QByteArray("S1"));
    }
    f.answer(serviceResponse("summary", "0", "S1", "0"));
    f.networkStatus.set(Reach::Up);

    QVERIFY(f.waitForRequests(2));
    QCOMPARE(f.bodies().last(), AutomaticSummaryBody);
    QVERIFY(f.waitFor([&f] { return !f.progressShown; }));
    QCOMPARE(w.state(), SessionState::LoggedIn);
    QVERIFY(w.JvTimer().isActive());
    QVERIFY(f.dialogs.boxes.isEmpty());
    f.networkStatus.set(Reach::Up); // no change: no other refresh
    QTest::qWait(0);
    QCOMPARE(f.server.requests.size(), 2);
}

void TestWorkflowNetwork::wakingUpRefreshes_data() {
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<bool>("networkDownOnWaking");
    QTest::newRow("network there") << true << false;
    QTest::newRow("network back later") << true << true;
    QTest::newRow("logged off") << false << false;
}

void TestWorkflowNetwork::wakingUpRefreshes() {
    QFETCH(bool, loggedIn);
    QFETCH(bool, networkDownOnWaking);
    WorkflowFixture f(Transport::Wire);
    SessionWorkflow &w = f.create();
    if (loggedIn)
        QVERIFY(logInWithNetwork(f));
    if (networkDownOnWaking)
        f.networkStatus.set(Reach::Down);
    f.answer(serviceResponse("summary", "0", "S1", "0"));
    const qsizetype activityBefore = f.activity.size();

    w.resumedFromSleep();

    if (!loggedIn) {
        QTest::qWait(0);
        QVERIFY(f.server.requests.isEmpty());
        QCOMPARE(f.activity.size(), activityBefore);
        QCOMPARE(w.state(), SessionState::NotConnected);
        return;
    }
    if (networkDownOnWaking) {
        QTest::qWait(0);
        QCOMPARE(f.server.requests.size(), 1);
        QCOMPARE(f.activity.last(), Waiting);
        f.networkStatus.set(Reach::Up);
    }
    QVERIFY(f.waitForRequests(2));
    QCOMPARE(f.bodies().last(), AutomaticSummaryBody);
    QVERIFY(f.waitFor([&f] { return !f.progressShown; }));
    QVERIFY(w.JvTimer().isActive());
    QCOMPARE(f.server.requests.size(), 2);
    QVERIFY(f.dialogs.boxes.isEmpty());
}

VANTIRO_TEST_CLASS(TestWorkflowNetwork)

#include "TestWorkflowNetwork.moc"
