#include "TestClass.h"
#include "WireFixture.h"

#include "LogindStandIn.h"
#include "PrivateBus.h"
#include "ScriptedNetworkStatus.h"
#include "service/TCommunicatorForm.h"
#include "shell/ProgressWindow.h"
#include "shell/SleepWatcher.h"
#include "shell/TrayIcon.h"

#include <QSignalSpy>
#include <QTest>

namespace {
using Reach = NetworkStatus::Reach;
// The status bar's text ends in an ellipsis, while the tool tip and the tray menu's line go
// without it.
const QString Waiting = QStringLiteral("Waiting for the network\u2026");
const QString WaitingToolTip = QStringLiteral("Vantiro Viewer\nWaiting for the network");
const QString LoggedOffToolTip = QStringLiteral("Vantiro Viewer\nLogged off");
const QString LoggedInToolTip = QStringLiteral("Vantiro Viewer\nLogged in");
// Bodies are compared whole, so order and values of the fields count. The login carries slp=1 and
// the automatic refresh slp=0, which is how the tests know that a summary was not asked for by
// hand.
const QByteArray LoginBody = "&vda=1&ac=demo&pw=pw&view=xml&action=login&slp=1";
const QByteArray AutomaticSummaryBody = "&vda=1&ac=demo&pw=pw&vtSession=S1&slp=0&action=summary";

QString trayToolTip(TMainForm &w) {
    return w.trayIcon().icon()->toolTip();
}

// Logged in as demo over the wire with the follow-up report left out, the network up.
bool logInWithNetwork(WireFixture &f, ScriptedNetworkStatus &network) {
    // The network has to be up before the login, or it might be held back like the automatic ones.
    network.set(Reach::Up);
    if (!f.logInOverWire("S1"))
        return false;
    // Stopping the timer keeps the first report from being requested, so the login remains the
    // only request and the tests can count from 1.
    f.form().LoginTimer().stop();
    f.form().CommunicatorForm().UserAction = 0; // as after any report
    return true;
}
} // namespace

// Sleep and a network that comes and goes, end to end through the window: the start's login
// waits for the network, and waking up refreshes. The network's reach comes from a scripted
// status (the desktop's network service cannot be switched off and on here); sleep comes from
// a stand-in for logind on a private bus. The workflow's part is TestWorkflowNetwork's.
class TestSleepAndNetwork : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void autoLoginWaitsForTheNetwork();
    void wakingUpRefreshes();
};

// The start's login through the keyring waits for the network; the tray tells it.
void TestSleepAndNetwork::autoLoginWaitsForTheNetwork() {
    WireFixture f;
    ScriptedNetworkStatus network;
    network.set(Reach::Down);
    f.networkStatus = &network;
    f.settings().WriteString(QStringLiteral("Account"), QStringLiteral("Username"),
                             QStringLiteral("demo"));
    f.credentials.passwords.insert("demo", "pw");
    f.answer(MainFormFixture::response("login", "0", "S1"));
    TMainForm &w = f.create();
    QTRY_COMPARE(f.credentials.outstanding, 0);

    QCOMPARE(f.statusPanel(1), Waiting);
    QCOMPARE(trayToolTip(w), WaitingToolTip);
    QCOMPARE(w.trayIcon().StatusLine->text(), QStringLiteral("Waiting for the network"));
    QVERIFY(w.RetryTimer().isActive());
    // At the latest when the first try after a failure would be due.
    QVERIFY(w.RetryTimer().interval() >= 27000);
    QVERIFY(w.RetryTimer().interval() <= 33000);
    QVERIFY(!w.ProgressDialog().isShown());
    network.set(Reach::Down); // still down: nothing changes
    QTest::qWait(0);
    QVERIFY(f.server.requests.isEmpty());
    network.set(Reach::Up);
    // The login is on its way: no longer waiting, not logged in yet.
    QCOMPARE(trayToolTip(w), LoggedOffToolTip);

    QVERIFY(f.waitForRequests(1));
    QCOMPARE(f.bodies(), QList<QByteArray>{LoginBody});
    QVERIFY(!w.RetryTimer().isActive());
    QVERIFY(f.waitFor([&f] { return f.statusPanel(0) == QStringLiteral("Logged In"); }));
    QCOMPARE(trayToolTip(w), LoggedInToolTip);
    QCOMPARE(f.server.requests.size(), 1);
    QVERIFY(f.dialogs.boxes.isEmpty());
}

// Waking up reaches the workflow through the sleep watcher and logind.
void TestSleepAndNetwork::wakingUpRefreshes() {
    PrivateBus bus;
    QVERIFY(bus.isRunning());
    LogindStandIn logind(bus.connect(QStringLiteral("logind")));
    QVERIFY(logind.ownsName());
    SleepWatcher watcher(bus.connect(QStringLiteral("viewer")));
    QVERIFY(watcher.isWatching());
    QSignalSpy woken(&watcher, &SleepWatcher::resumed);
    QSignalSpy sleeping(&watcher, &SleepWatcher::goingToSleep);
    WireFixture f;
    ScriptedNetworkStatus network;
    f.networkStatus = &network;
    f.sleepWatcher = &watcher;
    TMainForm &w = f.create();
    QVERIFY(logInWithNetwork(f, network));
    QVERIFY(logind.sendPrepareForSleep(true));
    QVERIFY(sleeping.wait());
    f.answer(MainFormFixture::response("summary", "0", "S1", "0"));

    QVERIFY(logind.sendPrepareForSleep(false));
    QVERIFY(woken.wait());

    QVERIFY(f.waitForRequests(2));
    QCOMPARE(f.bodies().last(), AutomaticSummaryBody);
    QVERIFY(f.waitFor([&w] { return !w.ProgressDialog().isShown(); }));
    QVERIFY(w.JvTimer().isActive());
    QCOMPARE(f.server.requests.size(), 2);
    QVERIFY(f.dialogs.boxes.isEmpty());
}

VANTIRO_TEST_CLASS(TestSleepAndNetwork)

#include "TestSleepAndNetwork.moc"
