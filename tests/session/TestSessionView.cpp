/*
 * Drives the main window over a recording transport and reads back what its widgets show. The
 * state table plays the same kind of named steps as TestSessionStates, but through the window's
 * own workflow, and then compares buttons, panels and tray. The remaining tests call the window's
 * methods or click its controls directly, and check the progress window, the current page or the
 * request sent. Timer handlers are called by hand or their timers stopped, so that no test depends
 * on a timer firing.
 */
#include "MainFormFixture.h"
#include "SessionSteps.h"
#include "TestClass.h"

#include "shell/ProgressWindow.h"
#include "shell/TrayIcon.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {
// The status panel's text ends in an ellipsis and the tray's does not, so the rows that wait spell
// out the tray's line separately.
const QString Waiting = QStringLiteral("Waiting for the network\u2026");

// Gives the page's object name, not its tab title, so the checks do not depend on the wording
// shown.
QString currentPage(MainFormFixture &f) {
    return f.control<QTabWidget>("PageControl")->currentWidget()->objectName();
}

// Activation is a request that the window system answers later, hence the wait before a test goes
// on to the focus.
void showActive(TMainForm &w) {
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

// A window logged in as demo over the recording transport, the follow-up report left out.
TMainForm &loggedIn(MainFormFixture &f) {
    // The window belongs to the fixture, so the reference is good only as long as f keeps it.
    TMainForm &w = f.create();
    f.logIn();
    // Left running, the timer would send the follow-up report and upset the count of requests in
    // commandsReachTheWorkflow.
    w.LoginTimer().stop();
    return w;
}
} // namespace

// What the window shows of the session the workflow holds: for each state the tool buttons,
// the status panels and the tray; the progress window; the pages; and that its controls reach
// the workflow. The workflow's own behaviour is TestSessionStates' and TestWorkflow*'s.
class TestSessionView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsTheState_data();
    void showsTheState();
    void progressWindowFollows();
    void pagesFollow();
    void commandsReachTheWorkflow_data();
    void commandsReachTheWorkflow();
};

void TestSessionView::showsTheState_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("panel0");
    QTest::addColumn<QString>("panel1");
    // Enabled: BtnLogin (the account fields are filled), BtnVantiro, BtnRefresh, BtnLogout.
    QTest::addColumn<QList<bool>>("buttons");
    // The tray's state line, the second line of its tool tip.
    QTest::addColumn<QString>("tray");

    // Converts the plain literals to QString, the type QFETCH asks for. panel1 comes as a QString
    // already, because the ellipsis in Waiting lies outside Latin-1.
    const auto row = [](const char *name, const QStringList &steps, const char *state,
                        const char *panel0, const QString &panel1, const QList<bool> &buttons,
                        const char *tray) {
        QTest::newRow(name) << steps << QString::fromLatin1(state) << QString::fromLatin1(panel0)
                            << panel1 << buttons << QString::fromLatin1(tray);
    };
    const QStringList in{"login", "login answered"};
    // In the order of the buttons column: without a session Login is enabled and Refresh and
    // Logout are not; with one it is the reverse. BtnVantiro is enabled in both.
    const QList<bool> none{true, true, false, false};
    const QList<bool> session{false, true, true, true};
    const QString reporting = QStringLiteral("Downloading General Summary...");
    row("not connected", {}, "NotConnected", "Not Connected", "", none, "Logged off");
    // Until the answer comes, panel 0 and the tray still tell the state before the login; only
    // panel 1 shows that it is under way.
    row("logging in", {"login"}, "LoggingIn", "Not Connected", "Logging in...", none, "Logged off");
    row("logged in", in, "LoggedIn", "Logged In", "", session, "Logged in");
    row("loading a report", in + QStringList{"follow-up"}, "LoadingReport", "Logged In", reporting,
        session, "Logged in");
    // Neither list fits here: Refresh and Logout are withdrawn at once, while Login stays disabled
    // until the logout is answered.
    row("logging out", in + QStringList{"logout"}, "LoggingOut", "Logged In", "Logging out...",
        {false, true, false, false}, "Logged in");
    row("logged off", in + QStringList{"logout", "logout answered"}, "LoggedOff", "Logged Off", "",
        none, "Logged off");
    // In Failed the tray's line gives the reason for the failure, while the panels say no more
    // than "Logged Off".
    row("login refused", {"login", "login refused"}, "Failed", "Logged Off", "", none,
        "Invalid account or password.");
    // All four are enabled: the session is gone, so Login is possible, and a failed refresh can be
    // tried again.
    row("a refresh failed: Refresh stays", in + QStringList{"refresh", "transport failure"},
        "Failed", "Logged Off", "", {true, true, true, true}, "Connection to Vantiro failed.");
    row("a report refused", in + QStringList{"follow-up", "service error"}, "Failed", "Logged Off",
        "", none, "Session expired.");
    // WaitingForNetwork alone does not settle the view: here, before a login, Refresh and Logout
    // are disabled, while a waiting refresh below keeps "Logged In" and the session's buttons.
    row("the start waits for the network", {"network down", "start"}, "WaitingForNetwork",
        "Not Connected", Waiting, none, "Waiting for the network");
    row("the wait ends in a login", {"network down", "start", "network up"}, "LoggingIn",
        "Not Connected", "Logging in...", none, "Logged off");
    row("a refresh waits for the network", in + QStringList{"network down", "timer"},
        "WaitingForNetwork", "Logged In", Waiting, session, "Waiting for the network");
    row("the wait ends in a refresh", in + QStringList{"network down", "timer", "network up"},
        "LoadingReport", "Logged In", reporting, session, "Logged in");
    // The reason for the first failure must not linger in the tray once the second login succeeds.
    row("logged in again after a failure",
        {"login", "transport failure", "login", "login answered"}, "LoggedIn", "Logged In", "",
        session, "Logged in");
}

void TestSessionView::showsTheState() {
    QFETCH(QStringList, steps);
    QFETCH(QString, state);
    QFETCH(QString, panel0);
    QFETCH(QString, panel1);
    QFETCH(QList<bool>, buttons);
    QFETCH(QString, tray);
    MainFormFixture f;
    ScriptedNetworkStatus network;
    // The window and the steps must share one network object, or "network down" would not reach
    // the workflow under test.
    f.networkStatus = &network;
    TMainForm &w = f.create();
    f.control<QLineEdit>("TxtUsername")->setText(QStringLiteral("demo"));
    f.control<QLineEdit>("TxtPassword")->setText(QStringLiteral("pw"));

    for (const QString &name : steps)
        takeSessionStep(w.workflow(), f.http, network, name);

    QCOMPARE(sessionStateName(w.workflow().state()), state);
    QCOMPARE(f.statusPanel(0), panel0);
    QCOMPARE(f.statusPanel(1), panel1);
    // The order must match the buttons column, as both are read by the same index; the name is
    // also the message when a check fails.
    const char *names[] = {"BtnLogin", "BtnVantiro", "BtnRefresh", "BtnLogout"};
    for (int i = 0; i < 4; ++i)
        QVERIFY2(f.control<QAbstractButton>(names[i])->isEnabled() == buttons[i], names[i]);
    // Refresh and Logout follow what the workflow offers.
    QCOMPARE(f.control<QToolButton>("BtnRefresh")->isEnabled(),
             w.workflow().offersSessionCommands());
    QCOMPARE(w.trayIcon().StatusLine->text(), tray);
    // The tool tip carries the same line as StatusLine below the program's name, so the two must
    // change together.
    QCOMPARE(w.trayIcon().icon()->toolTip(), "Vantiro Viewer\n" + tray);
}

void TestSessionView::progressWindowFollows() {
    MainFormFixture f;
    TMainForm &w = f.create();
    f.control<QLineEdit>("TxtUsername")->setText(QStringLiteral("demo"));
    f.control<QLineEdit>("TxtPassword")->setText(QStringLiteral("pw"));
    QVERIFY(!w.ProgressDialog().isShown());

    w.Login();
    QVERIFY(w.ProgressDialog().isShown());
    QCOMPARE(w.ProgressDialog().text(), QStringLiteral("Logging into Vantiro..."));
    QCOMPARE(w.ProgressDialog().position(), 0);
    // The ticks are made by hand: 45 of them take the position from 0 to 90, which is 2 a tick.
    for (int tick = 1; tick <= 45; ++tick)
        w.ProgressDialogProgress();
    QCOMPARE(w.ProgressDialog().position(), 90);

    f.respond(MainFormFixture::response("login", "0", "S1"));
    QVERIFY(!w.ProgressDialog().isShown());

    // Calls the timer's handler instead of waiting for it. The follow-up report opens the window
    // again with its own text, and the position starts over at 0 instead of staying at 90.
    w.LoginTimerTimer();
    QVERIFY(w.ProgressDialog().isShown());
    QCOMPARE(w.ProgressDialog().text(), QStringLiteral("Downloading General Summary report..."));
    QCOMPARE(w.ProgressDialog().position(), 0);
    // The report is still unanswered here, so the logout has to replace the text of a progress
    // window already open.
    w.Logout();
    QCOMPARE(w.ProgressDialog().text(), QStringLiteral("Logging out..."));
}

// The pages the workflow asks for: the report's, and the Settings page with the keys in the
// user name or where they were.
void TestSessionView::pagesFollow() {
    MainFormFixture f;
    TMainForm &w = f.create();
    showActive(w);
    auto *pages = f.control<QTabWidget>("PageControl");
    // The index is taken while the tab is still hidden; hiding a tab does not change its index, so
    // it serves after the page appears too.
    const int reportTab = pages->indexOf(f.control<QWidget>("TabTreeView"));
    QVERIFY(!pages->isTabVisible(reportTab));

    w.showReportPage();
    QVERIFY(pages->isTabVisible(reportTab));
    QCOMPARE(currentPage(f), QStringLiteral("TabTreeView"));

    w.showSettingsPage(false);
    QCOMPARE(currentPage(f), QStringLiteral("TabConfigure"));
    // Moves the focus away from the user name, so that finding it there after
    // showSettingsPage(true) proves that the call put it there.
    f.control<QCheckBox>("ChkAutoRefresh")->setFocus();
    QCOMPARE(w.focusWidget(), f.control<QCheckBox>("ChkAutoRefresh"));

    w.showReportPage();
    w.showSettingsPage(true);
    QCOMPARE(currentPage(f), QStringLiteral("TabConfigure"));
    QCOMPARE(w.focusWidget(), f.control<QLineEdit>("TxtUsername"));
}

// An empty request means that the click must send nothing. Each row starts logged in with session
// S1, which is why the bodies carry that id.
void TestSessionView::commandsReachTheWorkflow_data() {
    QTest::addColumn<QByteArray>("control");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<bool>("refreshTimer");
    QTest::newRow("Refresh") << QByteArray("BtnRefresh")
                             << QByteArray("&vda=1&ac=demo&pw=pw&vtSession=S1&slp=1"
                                           "&action=summary")
                             << false;
    QTest::newRow("Logout") << QByteArray("BtnLogout")
                            << QByteArray("&vda=1&action=logout&vtSession=S1&slp=1") << false;
    // Sends nothing; its effect shows in JvTimer, which must be running afterwards, unlike in the
    // other two rows.
    QTest::newRow("Save preferences") << QByteArray("BtnSavePreferences") << QByteArray() << true;
}

void TestSessionView::commandsReachTheWorkflow() {
    QFETCH(QByteArray, control);
    QFETCH(QByteArray, request);
    QFETCH(bool, refreshTimer);
    MainFormFixture f;
    TMainForm &w = loggedIn(f);
    // Counted after the login, so that the login's own request is left out of the comparison.
    const qsizetype sent = f.http.requests.size();

    // A click on a disabled button does nothing in Qt, so Refresh and Logout get through only
    // because the window is logged in.
    f.control<QAbstractButton>(control.constData())->click();

    QCOMPARE(f.http.requests.size(), sent + (request.isEmpty() ? 0 : 1));
    if (!request.isEmpty())
        QCOMPARE(f.lastBody(), request);
    QCOMPARE(w.JvTimer().isActive(), refreshTimer);
}

VANTIRO_TEST_CLASS(TestSessionView)

#include "TestSessionView.moc"
