/*
 * Plays the service's part through a loopback server and checks what the window, the settings and
 * the keyring hold afterwards. A test seeds the fixture's settings and stored passwords, lets
 * create() build the window from them, logs in, and queues the answer before the wait or click
 * that lets the request out. Once logged in, the window's login timer asks for the summary by
 * itself, so tests that count requests or click Refresh themselves stop it first. Results arrive
 * through the event loop, so the tests poll for a visible effect such as ReportCount or a recorded
 * box before they compare the rest.
 */
#include "ServiceResponse.h"
#include "TestClass.h"
#include "WireFixture.h"

#include "NotificationServer.h"
#include "PrivateBus.h"

#include "report/ReportTreeModel.h"
#include "report/TTreeViewForm.h"
#include "service/TCommunicatorForm.h"
#include "shell/DesktopAlert.h"
#include "shell/DesktopAlertWindow.h"
#include "shell/DesktopNotifications.h"
#include "shell/ProgressWindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

namespace {

// A report of one site per name, whose first row's page views are the matching counter.
QByteArray countersReport(const QList<QByteArray> &names, const QList<int> &pageViews) {
    // Both lists are read with the same index, so pageViews needs at least as many entries as
    // names. Names go in unescaped and must hold no markup. Only val1 varies: a site with 5 page
    // views gives 5, 2, 3, 4, so two reports built here differ in nothing but page views.
    QByteArray body = "<body>";
    for (qsizetype i = 0; i < names.size(); ++i) {
        body += "<site><name>" + names[i] + "</name><row><val0>Today</val0><val1>" +
                QByteArray::number(pageViews[i]) +
                "</val1><val2>2</val2><val3>3</val3><val4>4</val4></row></site>";
    }
    return body + "</body>";
}

// Compares pages by object name, which does not depend on a tab's caption or position.
QString currentPage(MainFormFixture &f) {
    return f.control<QTabWidget>("PageControl")->currentWidget()->objectName();
}
} // namespace

// The main window against a scripted service over the real HTTP transport: what it shows of
// the responses (the report's page and tree, the announcement), the keyring flow after a login,
// and the boxes its failures bring. The dispatch itself is TestWorkflowDispatch's.
class TestDispatch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loginWithoutSavePasswordForgetsIt();
    void loginWithoutKeyringTellsOncePerRun();
    // Qt Test calls a slot ending in _data before the test of the same name, then runs that test
    // once per row.
    void slowKeyringAfterLogin_data();
    void slowKeyringAfterLogin();
    void summaryWithoutSites();
    void summaryLoadsTheTree();
    void alertSaysWhatRose_data();
    void alertSaysWhatRose();
    void failedReportLoad();
    void largeReportIsReadAsItArrives();
    void exitWhileLoggedIn();
    void summaryPageRequestsFirstReportOnly();
    void aFailureWhileAFailureBoxIsOpenAddsNoBox();
};

// Starts with "old" in the keyring, so logging in with the box cleared has to remove an entry, not
// merely refrain from adding one.
void TestDispatch::loginWithoutSavePasswordForgetsIt() {
    WireFixture f;
    f.credentials.passwords.insert("demo", "old");
    f.create();
    f.control<QCheckBox>("ChkSavePassword")->setChecked(false);
    QVERIFY(f.logInOverWire());

    QTRY_VERIFY(!f.credentials.passwords.contains("demo"));
    // The fallback "?" would fail the comparison, so a missing entry cannot pass for an emptied
    // one.
    QCOMPARE(f.settings().ReadString("Account", "Password", "?"), QString());
    // The second window on the same fixture stands for the next start of the program; the first
    // must be gone before it is built.
    f.window.reset();
    f.create();
    // Until the keyring has answered the new window, an empty password field would prove nothing.
    QTRY_COMPARE(f.credentials.outstanding, 0);
    QCOMPARE(f.control<QLineEdit>("TxtUsername")->text(), QStringLiteral("demo"));
    QCOMPARE(f.control<QLineEdit>("TxtPassword")->text(), QString());
    // The one request is the first window's login: without a password the second start sends none.
    QCOMPARE(f.server.requests.size(), 1);
}

void TestDispatch::loginWithoutKeyringTellsOncePerRun() {
    WireFixture f;
    f.credentials.available = false;
    f.create();
    QVERIFY(f.logInOverWire("S1"));
    // Stopped so that no summary request, for which no answer is queued, goes out between the two
    // logins.
    f.window->LoginTimer().stop();
    QVERIFY(f.logInOverWire("S2"));
    f.window->LoginTimer().stop();

    QVERIFY(f.waitFor([&f] { return !f.dialogs.boxes.isEmpty(); }));
    // Gives events already pending a turn, so that a second notice would be counted below.
    QTest::qWait(0);
    QCOMPARE(f.dialogs.boxes.size(), 1);
    QCOMPARE(f.dialogs.boxes.first().kind, QStringLiteral("information"));
    QVERIFY(f.dialogs.boxes.first().text.contains("could not be saved"));
    // "pw" is the password the login sends; without a keyring it must not end up in the settings
    // file instead.
    QVERIFY(!f.iniText().contains("pw"));
}

void TestDispatch::slowKeyringAfterLogin_data() {
    QTest::addColumn<bool>("savePassword");
    QTest::addColumn<bool>("keyringAvailable");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("keyringAfter");
    const QStringList none;
    const QStringList notice{QStringLiteral(
        "Your password could not be saved because no keyring is available on this desktop. "
        "You will need to enter it at the next start.")};
    // The keyring holds "old" beforehand. Saving replaces it with "pw", forgetting removes it, and
    // a keyring that has gone missing leaves it as it was and brings the notice.
    QTest::newRow("saves") << true << true << none << "pw";
    QTest::newRow("forgets") << false << true << none << "";
    QTest::newRow("no keyring after all") << true << false << notice << "old";
}

void TestDispatch::slowKeyringAfterLogin() {
    QFETCH(bool, savePassword);
    QFETCH(bool, keyringAvailable);
    QFETCH(QStringList, boxes);
    QFETCH(QString, keyringAfter);
    WireFixture f;
    f.credentials.passwords.insert("demo", "old");
    f.credentials.answerDelayMs = 3000;
    TMainForm &w = f.create();
    f.control<QCheckBox>("ChkSavePassword")->setChecked(savePassword);
    // A watchdog far quicker than the keyring: it must have nothing left to watch.
    w.ProgressDialog().setInterval(10);
    // Set only after create(), so in the last row the window has already started when the keyring
    // goes missing.
    f.credentials.available = keyringAvailable;

    QVERIFY(f.logInOverWire("S1"));
    w.LoginTimer().stop();
    // The limit has to exceed the keyring's delay of 3000 ms with room to spare. One answer is
    // expected, for the login's saving or forgetting.
    QTRY_COMPARE_WITH_TIMEOUT(f.credentials.answered, 1, 8000);
    QTRY_COMPARE(f.dialogs.texts(), boxes);

    // value() gives an empty string for an entry that is gone, which is what the "forgets" row
    // expects.
    QCOMPARE(f.credentials.passwords.value("demo"), keyringAfter);
    // The session must outlast the slow keyring: neither its late answer nor the 10 ms watchdog
    // may log the window off.
    QCOMPARE(f.statusPanel(0), QStringLiteral("Logged In"));
    QCOMPARE(w.CommunicatorForm().SessionID(), QByteArray("S1"));
    QVERIFY(f.control<QToolButton>("BtnRefresh")->isEnabled());
    QVERIFY(!w.ProgressDialog().isShown());
}

void TestDispatch::summaryWithoutSites() {
    WireFixture f;
    TMainForm &w = f.create();
    QVERIFY(f.logInOverWire());
    // Queued before the next wait lets the login timer fire. Nothing is clicked: the second
    // request is the timer's.
    f.answer(summaryResponse("0"));

    QVERIFY(f.waitForRequests(2));
    // A report of no sites is still a report, so the window turns to the tree page and shows it
    // empty.
    QVERIFY(f.waitFor([&f] { return currentPage(f) == QStringLiteral("TabTreeView"); }));

    auto *pages = f.control<QTabWidget>("PageControl");
    QVERIFY(pages->isTabVisible(pages->indexOf(f.control<QWidget>("TabTreeView"))));
    QCOMPARE(w.TreeViewForm().model()->rowCount(), 0);
}

void TestDispatch::summaryLoadsTheTree() {
    WireFixture f;
    TMainForm &w = f.create();
    QVERIFY(f.logInOverWire());
    f.answer(summaryResponse("1"));
    QVERIFY(f.waitFor([&w] { return w.ReportCount == 1; }));

    QTreeView *tree = w.TreeViewForm().VST();
    QCOMPARE(tree->model()->rowCount(), 1);
    // Sites are the top rows and their counters the children, so index(0, 4, site) is the fifth
    // column of the site's first row.
    const QModelIndex site = tree->model()->index(0, 0);
    QCOMPARE(site.data().toString(), QStringLiteral("My Site!"));
    QCOMPARE(tree->model()->index(0, 4, site).data().toString(), QStringLiteral("4"));
    QVERIFY(tree->isExpanded(site));
    QVERIFY(f.statusPanel(1).startsWith("Generated: "));
    // The time is taken from the status bar rather than the clock, so the alert below must carry
    // the very same stamp.
    const QString stamp = f.statusPanel(1).mid(QStringLiteral("Generated: ").size());
    QVERIFY(w.desktopAlert().isShown());
    QCOMPARE(w.desktopAlert().messageText(),
             "\n\rGeneral Summary Report update complete.\n\r\n\r" + stamp);
    QVERIFY(!w.ProgressDialog().isShown());
    // The fallback is false, so true can only come from an entry written for this site.
    QVERIFY(f.settings().ReadBool("Site.My Site!", "expanded", false));
    QCOMPARE(currentPage(f), QStringLiteral("TabTreeView"));
}

void TestDispatch::alertSaysWhatRose_data() {
    QTest::addColumn<bool>("desktopNotifications");
    QTest::newRow("own alert") << false;
    QTest::newRow("desktop notification") << true;
}

// The refreshed report's announcement names the sites whose page views rose, in the own alert
// and in the notification server's Notify call alike; the first report's names none.
void TestDispatch::alertSaysWhatRose() {
    QFETCH(bool, desktopNotifications);
    // Locals are destroyed in reverse order, so this order matters: the fixture, which holds a
    // plain pointer to notifications, goes first, then the client, the server and at last the bus.
    std::unique_ptr<PrivateBus> bus;
    NotificationServer server;
    std::unique_ptr<DesktopNotifications> notifications;
    WireFixture f;
    if (desktopNotifications) {
        bus = std::make_unique<PrivateBus>();
        QVERIFY(bus->isRunning());
        QVERIFY(server.serve(bus->connect(QStringLiteral("notification server"))));
        notifications =
            std::make_unique<DesktopNotifications>(bus->connect(QStringLiteral("viewer")));
        f.notifications = notifications.get();
    }
    f.settings().WriteBool(QStringLiteral("Settings"), QStringLiteral("desktopnotifications"),
                           desktopNotifications);
    TMainForm &w = f.create();
    const QList<QByteArray> sites{"quiet.example", "www.example.com", "shop.example"};
    // One view of both channels: the body of the last Notify call, or the own alert's text while
    // it is shown, and an empty string before there is either.
    const auto announced = [&]() -> QString {
        if (desktopNotifications)
            return server.calls.isEmpty() ? QString() : server.calls.last().body;
        return w.desktopAlert().isShown() ? w.desktopAlert().messageText() : QString();
    };
    QVERIFY(f.logInOverWire());
    f.answer(summaryResponse("3", countersReport(sites, {5, 100, 40})));
    QVERIFY(f.waitFor([&] { return w.ReportCount == 1 && !announced().isEmpty(); }));
    const QString first = announced();
    // The first report has no earlier counters to compare with, so no rise may be named.
    QVERIFY2(!first.contains(QStringLiteral("page view")), qPrintable(first));
    w.desktopAlert().close();

    f.answer(summaryResponse("3", countersReport(sites, {5, 228, 43})));
    f.control<QToolButton>("BtnRefresh")->click();
    // ReportCount alone would not do for the desktop notification, whose call reaches the server
    // over the bus and may come after the report has loaded.
    QVERIFY(f.waitFor([&] { return w.ReportCount == 2 && announced() != first; }));

    const QString stamp = f.statusPanel(1).mid(QStringLiteral("Generated: ").size());
    const QString rises =
        QStringLiteral("www.example.com +128 page views, shop.example +3 page views");
    if (desktopNotifications) {
        QCOMPARE(announced(), "General Summary Report update complete.\n\n" + stamp + "\n" + rises);
        QVERIFY2(!w.desktopAlert().isShown(), "the own alert is not shown as well");
    } else {
        QCOMPARE(announced(),
                 "\n\rGeneral Summary Report update complete.\n\r\n\r" + stamp + "\n\r" + rises);
        // The alert keeps its text with "\n\r" breaks, while its label shows plain "\n", as the
        // notification body does.
        QCOMPARE(w.desktopAlert().window()->messageLabel()->text(),
                 "\nGeneral Summary Report update complete.\n\n" + stamp + "\n" + rises);
    }
}

void TestDispatch::failedReportLoad() {
    WireFixture f;
    TMainForm &w = f.create();
    QVERIFY(f.logInOverWire());
    // The HTTP answer itself is in order; the element nested inside val1 is what makes the report
    // fail. This ends like a failed connection: one box, logged off, back on the configuration
    // page, with no report counted or announced.
    f.answer(summaryResponse("1", "<body><site><name>A</name><row><val0>x</val0>"
                                  "<val1><b>1</b></val1></row></site></body>"));

    QVERIFY(f.waitFor([&f] { return !f.dialogs.boxes.isEmpty(); }));

    QCOMPARE(f.dialogs.texts(), QStringList{"Connection to Vantiro failed."});
    QCOMPARE(f.statusPanel(0), QStringLiteral("Logged Off"));
    QCOMPARE(w.ReportCount, 0);
    QVERIFY(!w.desktopAlert().isShown());
    QCOMPARE(currentPage(f), QStringLiteral("TabConfigure"));
}

void TestDispatch::largeReportIsReadAsItArrives() {
    WireFixture f;
    TMainForm &w = f.create();
    QVERIFY(f.logInOverWire());
    // "Last+Site" must come out as "Last Site", so the last name shows both that the report was
    // read to its end and that names are decoded.
    const QByteArray body = summaryResponse("300", manySites(300, "Last+Site"));
    QVERIFY(body.size() > 5 * 4096); // many pieces of the transport
    f.answer(body);
    QVERIFY(f.waitFor([&w] { return w.ReportCount == 1; }));

    const QAbstractItemModel *model = w.TreeViewForm().VST()->model();
    QCOMPARE(model->rowCount(), 300);
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("Site1"));
    QCOMPARE(model->index(299, 0).data().toString(), QStringLiteral("Last Site"));
    // Looks inside the last site too, since its counters arrive at the very end of the body.
    QCOMPARE(model->index(0, 4, model->index(299, 0)).data().toString(), QStringLiteral("4"));
    QVERIFY(f.dialogs.boxes.isEmpty());
    QCOMPARE(f.statusPanel(0), QStringLiteral("Logged In"));
}

// Exit writes where the window stands before the session's preferences.
void TestDispatch::exitWhileLoggedIn() {
    MainFormFixture f;
    TMainForm &w = f.create();
    w.show();
    f.logIn();
    w.LoginTimer().stop();
    // Neither coordinate is 0, the fallback of the reads below, so an unwritten entry cannot pass.
    w.move(50, 60);
    QSignalSpy quit(&w, &TMainForm::quitRequested);

    f.control<QAction>("Exit1")->trigger();

    QCOMPARE(quit.size(), 1);
    QCOMPARE(f.settings().ReadInteger("Layout", "mfl", 0), 50);
    QCOMPARE(f.settings().ReadInteger("Layout", "mft", 0), 60);
}

void TestDispatch::summaryPageRequestsFirstReportOnly() {
    WireFixture f;
    TMainForm &w = f.create();
    QVERIFY(f.logInOverWire());
    // With the timer stopped, only the change of page can ask for the report.
    w.LoginTimer().stop();
    auto *pages = f.control<QTabWidget>("PageControl");
    // Shown by hand, so that the page can be entered before there is a report.
    pages->setTabVisible(pages->indexOf(f.control<QWidget>("TabTreeView")), true);
    f.answer(summaryResponse("1"));

    pages->setCurrentWidget(f.control<QWidget>("TabTreeView"));
    QVERIFY(f.waitFor([&w] { return w.ReportCount == 1; }));
    pages->setCurrentWidget(f.control<QWidget>("TabConfigure"));
    pages->setCurrentWidget(f.control<QWidget>("TabTreeView"));

    // The login and one summary: coming back to the page once a report is loaded asks for nothing.
    QCOMPARE(f.server.requests.size(), 2);
}

// A request that fails while the user has not yet answered the box of an earlier failure adds
// no box of its own. (The earlier failure's second box is not shown either: the new request
// replaced the one that failed, as any new request does.)
void TestDispatch::aFailureWhileAFailureBoxIsOpenAddsNoBox() {
    WireFixture f;
    TMainForm &w = f.create();
    QVERIFY(f.logInOverWire());
    w.LoginTimer().stop();
    const auto gone =
        LoopbackHttpServer::response("HTTP/1.1 404 Gone", {"Content-Type: text/html"}, "gone");
    // Two answers, the first for Refresh and the second for the login sent from inside the box.
    f.answer(gone);
    f.answer(gone);
    bool failedAgain = false;
    // Runs while the box is being shown, and its waits turn the event loop there, so the second
    // failure happens before the first box is closed. The flag keeps boxes shown after that from
    // starting another login.
    f.dialogs.onShow = [&](const DialogsRecorder::Box &) {
        if (failedAgain)
            return;
        // While the first box is open, a login goes out and fails as well.
        f.control<QPushButton>("BtnLogin")->click();
        // The third request, after the first login and Refresh, must have arrived before isBusy()
        // is asked; otherwise an idle moment before the login went out could pass for its end.
        failedAgain =
            f.waitForRequests(3) && f.waitFor([&w] { return !w.CommunicatorForm().HTTP.isBusy(); });
    };

    f.control<QToolButton>("BtnRefresh")->click();

    QVERIFY(f.waitFor([&] { return failedAgain && !w.CommunicatorForm().HTTP.isBusy(); }));
    QCOMPARE(f.dialogs.texts(), QStringList{"Connection to Vantiro failed."});
    QCOMPARE(f.statusPanel(0), QStringLiteral("Logged Off"));
}

VANTIRO_TEST_CLASS(TestDispatch)

#include "TestDispatch.moc"
