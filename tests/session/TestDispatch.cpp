#include "TestClass.h"
#include "WireFixture.h"

#include "NotificationServer.h"
#include "PrivateBus.h"

#include "BuildConfig.h"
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
const QByteArray OneSiteReport = "<body><site><name>My+Site%21</name>"
                                 "<row><val0>Today</val0><val1>1</val1><val2>2</val2>"
                                 "<val3>3</val3><val4>4</val4></row></site></body>";
const QByteArray LoginBody = "&vda=1&ac=demo&pw=pw&view=xml&action=login&slp=1";
const QByteArray FollowUpSummaryBody = "&vda=1&ac=demo&pw=pw&vtSession=S1&slp=1&action=summary";

QByteArray summary(const QByteArray &sites, const QByteArray &body = OneSiteReport) {
    return MainFormFixture::response("summary", "0", "S1", sites, {}, body);
}

// A report of count sites, one row each, named Site1, Site2 ...; the last site's name is
// lastName as it stands in the document.
QByteArray manySites(int count, const QByteArray &lastName) {
    QByteArray body = "<body>";
    for (int i = 1; i <= count; ++i) {
        body += "<site><name>" + (i == count ? lastName : "Site" + QByteArray::number(i)) +
                "</name><row><val0>Today</val0><val1>1</val1><val2>2</val2><val3>3</val3>"
                "<val4>4</val4></row></site>";
    }
    return body + "</body>";
}

// A report of one site per name, whose first row's page views are the matching counter.
QByteArray countersReport(const QList<QByteArray> &names, const QList<int> &pageViews) {
    QByteArray body = "<body>";
    for (qsizetype i = 0; i < names.size(); ++i) {
        body += "<site><name>" + names[i] + "</name><row><val0>Today</val0><val1>" +
                QByteArray::number(pageViews[i]) +
                "</val1><val2>2</val2><val3>3</val3><val4>4</val4></row></site>";
    }
    return body + "</body>";
}

QString currentPage(MainFormFixture &f) {
    return f.control<QTabWidget>("PageControl")->currentWidget()->objectName();
}
} // namespace

// The main window against a scripted service over the real HTTP transport.
class TestDispatch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loginSuccessAndFollowUpReport();
    void loginWithoutSavePasswordForgetsIt();
    void loginWithoutKeyringTellsOncePerRun();
    void slowKeyringAfterLogin_data();
    void slowKeyringAfterLogin();
    void serviceError_data();
    void serviceError();
    void ignoredContentTypes_data();
    void ignoredContentTypes();
    void undispatchableResponses_data();
    void undispatchableResponses();
    void summaryWithoutSites();
    void summaryLoadsTheTree();
    void alertSaysWhatRose_data();
    void alertSaysWhatRose();
    void failedReportLoad();
    void malformedReportIsRefused_data();
    void malformedReportIsRefused();
    void largeReportIsReadAsItArrives();
    void emptySessionIdInSummaryEndsTheSession();
    void logout();
    void exitWhileLoggedIn();
    void watchdogHangsUp_data();
    void watchdogHangsUp();
    void refreshWithoutSessionSendsNothing();
    void summaryPageRequestsFirstReportOnly();
    void refreshTimerFindsNoSession();
    void transportFailures_data();
    void transportFailures();
    void aFailureWhileAFailureBoxIsOpenAddsNoBox();
};

void TestDispatch::loginSuccessAndFollowUpReport() {
    WireFixture f;
    TMainForm &w = f.create();
    QVERIFY(f.logInOverWire("S1"));

    QCOMPARE(f.bodies(), QList<QByteArray>{LoginBody});
    QCOMPARE(w.CommunicatorForm().SessionID(), QByteArray("S1"));
    QCOMPARE(f.statusPanel(1), QString());
    for (const char *button : {"BtnVantiro", "BtnRefresh", "BtnLogout"})
        QVERIFY2(f.control<QToolButton>(button)->isEnabled(), button);
    QVERIFY(!f.control<QPushButton>("BtnLogin")->isEnabled());
    QVERIFY(!w.ProgressDialog().isShown());
    QCOMPARE(f.settings().ReadString("Account", "Username", "?"), QStringLiteral("demo"));
    QTRY_COMPARE(f.credentials.passwords.value("demo"), QStringLiteral("pw"));
    QVERIFY2(f.iniText().contains("Password=0:"), "the file holds the encoded empty string");
    QCOMPARE(f.settings().ReadString("Account", "Password", "?"), QString());
    QVERIFY(w.UpdateCheckArmed);
    QVERIFY(w.LoginTimer().isActive());
    QCOMPARE(w.LoginTimer().interval(), 750);
    QVERIFY(f.dialogs.boxes.isEmpty());

    f.answer(summary("0"));
    QVERIFY(f.waitForRequests(2));
    QCOMPARE(f.bodies().last(), FollowUpSummaryBody);
    QVERIFY(!w.LoginTimer().isActive());
    QVERIFY(w.ProgressDialog().isShown());
    QCOMPARE(w.ProgressDialog().text(), QStringLiteral("Downloading General Summary report..."));
    QCOMPARE(f.statusPanel(1), QStringLiteral("Downloading General Summary..."));
    QVERIFY(f.waitFor([&w] { return !w.ProgressDialog().isShown(); }));
}

void TestDispatch::loginWithoutSavePasswordForgetsIt() {
    WireFixture f;
    f.credentials.passwords.insert("demo", "old");
    f.create();
    f.control<QCheckBox>("ChkSavePassword")->setChecked(false);
    QVERIFY(f.logInOverWire());

    QTRY_VERIFY(!f.credentials.passwords.contains("demo"));
    QCOMPARE(f.settings().ReadString("Account", "Password", "?"), QString());
    f.window.reset();
    f.create();
    QTRY_COMPARE(f.credentials.outstanding, 0);
    QCOMPARE(f.control<QLineEdit>("TxtUsername")->text(), QStringLiteral("demo"));
    QCOMPARE(f.control<QLineEdit>("TxtPassword")->text(), QString());
    QCOMPARE(f.server.requests.size(), 1);
}

void TestDispatch::loginWithoutKeyringTellsOncePerRun() {
    WireFixture f;
    f.credentials.available = false;
    f.create();
    QVERIFY(f.logInOverWire("S1"));
    f.window->LoginTimer().stop();
    QVERIFY(f.logInOverWire("S2"));
    f.window->LoginTimer().stop();

    QVERIFY(f.waitFor([&f] { return !f.dialogs.boxes.isEmpty(); }));
    QTest::qWait(0);
    QCOMPARE(f.dialogs.boxes.size(), 1);
    QCOMPARE(f.dialogs.boxes.first().kind, QStringLiteral("information"));
    QVERIFY(f.dialogs.boxes.first().text.contains("could not be saved"));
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
    f.credentials.available = keyringAvailable;

    QVERIFY(f.logInOverWire("S1"));
    w.LoginTimer().stop();
    QTRY_COMPARE_WITH_TIMEOUT(f.credentials.answered, 1, 8000);
    QTRY_COMPARE(f.dialogs.texts(), boxes);

    QCOMPARE(f.credentials.passwords.value("demo"), keyringAfter);
    QCOMPARE(f.statusPanel(0), QStringLiteral("Logged In"));
    QCOMPARE(w.CommunicatorForm().SessionID(), QByteArray("S1"));
    QVERIFY(f.control<QToolButton>("BtnRefresh")->isEnabled());
    QVERIFY(!w.ProgressDialog().isShown());
}

void TestDispatch::serviceError_data() {
    QTest::addColumn<QByteArray>("msg");
    QTest::addColumn<QString>("shown");
    QTest::newRow("short") << QByteArray("Invalid account or password.")
                           << QStringLiteral("Invalid account or password.");
    const QByteArray longMessage = QByteArray(254, 'a') + "bc" + QByteArray(40, 'z');
    QTest::newRow("cut after 255") << longMessage << QString(QByteArray(254, 'a') + "b");
    QTest::newRow("empty") << QByteArray("") << QString();
}

void TestDispatch::serviceError() {
    QFETCH(QByteArray, msg);
    QFETCH(QString, shown);
    WireFixture f;
    TMainForm &w = f.create();
    f.control<QLineEdit>("TxtPassword")->setText("pw");
    w.CommunicatorForm().SetSession("OLD");
    f.answer(MainFormFixture::response("login", "7", "S1", "0", msg));

    w.Login();

    QVERIFY(f.waitFor([&f] { return !f.dialogs.boxes.isEmpty(); }));
    QCOMPARE(f.dialogs.boxes, (QList<DialogsRecorder::Box>{{"warning", "Warning", shown}}));
    QVERIFY(w.CommunicatorForm().SessionID().isEmpty());
    QCOMPARE(currentPage(f), QStringLiteral("TabConfigure"));
    QCOMPARE(w.focusWidget(), f.control<QLineEdit>("TxtUsername"));
    QVERIFY(!w.LoginTimer().isActive());
    QVERIFY(!w.ProgressDialog().isShown());
}

void TestDispatch::ignoredContentTypes_data() {
    QTest::addColumn<QByteArray>("contentType");
    QTest::newRow("html") << QByteArray("text/html");
    QTest::newRow("xml with charset") << QByteArray("text/xml; charset=utf-8");
    QTest::newRow("upper case") << QByteArray("TEXT/XML");
    QTest::newRow("missing") << QByteArray();
}

void TestDispatch::ignoredContentTypes() {
    QFETCH(QByteArray, contentType);
    WireFixture f;
    TMainForm &w = f.create();
    f.control<QLineEdit>("TxtPassword")->setText("pw");
    f.answer(MainFormFixture::response("login", "0", "S1"), contentType);
    w.Login();
    QVERIFY(w.ProgressDialog().isShown());

    QVERIFY(f.waitFor([&w] { return !w.ProgressDialog().isShown(); }));

    QVERIFY(w.CommunicatorForm().SessionID().isEmpty());
    QCOMPARE(f.statusPanel(0), QStringLiteral("Not Connected"));
    QCOMPARE(f.statusPanel(1), QStringLiteral("Logging in..."));
    QVERIFY(f.dialogs.boxes.isEmpty());
    QVERIFY(!w.LoginTimer().isActive());
}

void TestDispatch::undispatchableResponses_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("empty body") << QByteArray();
    QTest::newRow("not xml") << QByteArray("<html><body>oops");
    QTest::newRow("no header") << QByteArray("<response><head/></response>");
    QTest::newRow("no eid") << MainFormFixture::response("login", {}, "S1");
    QTest::newRow("no action") << MainFormFixture::response({}, "0", "S1");
    QTest::newRow("no sessionid") << MainFormFixture::response("login", "0", {});
    QTest::newRow("error without msg") << MainFormFixture::response("login", "1", "S1");
}

void TestDispatch::undispatchableResponses() {
    QFETCH(QByteArray, body);
    WireFixture f;
    TMainForm &w = f.create();
    f.control<QLineEdit>("TxtPassword")->setText("pw");
    f.answer(body);
    w.Login();

    QVERIFY(f.waitFor([&f] { return !f.dialogs.boxes.isEmpty(); }));

    QCOMPARE(f.dialogs.texts(), QStringList{"Connection to Vantiro failed."});
    QCOMPARE(f.statusPanel(0), QStringLiteral("Logged Off"));
    QVERIFY(w.CommunicatorForm().SessionID().isEmpty());
    QVERIFY(!w.ProgressDialog().isShown());
    QVERIFY(!w.XMLDoc().isActive());
    QVERIFY(f.control<QPushButton>("BtnLogin")->isEnabled());

    // The next request goes out and is answered normally.
    QVERIFY(f.logInOverWire("S2"));
    QCOMPARE(f.dialogs.boxes.size(), 1);
}

void TestDispatch::summaryWithoutSites() {
    WireFixture f;
    TMainForm &w = f.create();
    QVERIFY(f.logInOverWire());
    f.answer(summary("0"));

    QVERIFY(f.waitForRequests(2));
    QVERIFY(f.waitFor([&f] { return currentPage(f) == QStringLiteral("TabTreeView"); }));

    auto *pages = f.control<QTabWidget>("PageControl");
    QVERIFY(pages->isTabVisible(pages->indexOf(f.control<QWidget>("TabTreeView"))));
    QCOMPARE(w.TreeViewForm().model()->rowCount(), 0);
    QCOMPARE(w.ReportCount, 0);
    QVERIFY(w.JvTimer().isActive());
    QCOMPARE(w.JvTimer().interval(), 600000);
    QCOMPARE(f.server.requests.size(), 2);
}

void TestDispatch::summaryLoadsTheTree() {
    WireFixture f;
    TMainForm &w = f.create();
    QVERIFY(f.logInOverWire());
    f.answer(summary("1"));
    QVERIFY(f.waitFor([&w] { return w.ReportCount == 1; }));

    QTreeView *tree = w.TreeViewForm().VST();
    QCOMPARE(tree->model()->rowCount(), 1);
    const QModelIndex site = tree->model()->index(0, 0);
    QCOMPARE(site.data().toString(), QStringLiteral("My Site!"));
    QCOMPARE(tree->model()->index(0, 4, site).data().toString(), QStringLiteral("4"));
    QVERIFY(tree->isExpanded(site));
    QVERIFY(f.statusPanel(1).startsWith("Generated: "));
    const QString stamp = f.statusPanel(1).mid(QStringLiteral("Generated: ").size());
    QVERIFY(w.desktopAlert().isShown());
    QCOMPARE(w.desktopAlert().messageText(),
             "\n\rGeneral Summary Report update complete.\n\r\n\r" + stamp);
    QVERIFY(!w.ProgressDialog().isShown());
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
    const auto announced = [&]() -> QString {
        if (desktopNotifications)
            return server.calls.isEmpty() ? QString() : server.calls.last().body;
        return w.desktopAlert().isShown() ? w.desktopAlert().messageText() : QString();
    };
    QVERIFY(f.logInOverWire());
    f.answer(summary("3", countersReport(sites, {5, 100, 40})));
    QVERIFY(f.waitFor([&] { return w.ReportCount == 1 && !announced().isEmpty(); }));
    const QString first = announced();
    QVERIFY2(!first.contains(QStringLiteral("page view")), qPrintable(first));
    w.desktopAlert().close();

    f.answer(summary("3", countersReport(sites, {5, 228, 43})));
    f.control<QToolButton>("BtnRefresh")->click();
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
        QCOMPARE(w.desktopAlert().window()->messageLabel()->text(),
                 "\nGeneral Summary Report update complete.\n\n" + stamp + "\n" + rises);
    }
}

void TestDispatch::failedReportLoad() {
    WireFixture f;
    TMainForm &w = f.create();
    QVERIFY(f.logInOverWire());
    f.answer(summary("1", "<body><site><name>A</name><row><val0>x</val0>"
                          "<val1><b>1</b></val1></row></site></body>"));

    QVERIFY(f.waitFor([&f] { return !f.dialogs.boxes.isEmpty(); }));

    QCOMPARE(f.dialogs.texts(), QStringList{"Connection to Vantiro failed."});
    QCOMPARE(f.statusPanel(0), QStringLiteral("Logged Off"));
    QCOMPARE(w.ReportCount, 0);
    QVERIFY(!w.desktopAlert().isShown());
    QCOMPARE(currentPage(f), QStringLiteral("TabConfigure"));
}

void TestDispatch::malformedReportIsRefused_data() {
    QTest::addColumn<QByteArray>("response");
    const auto declaredUtf8 = [](QByteArray response) {
        return response.replace("encoding=\"windows-1252\"", "encoding=\"UTF-8\"");
    };
    QTest::newRow("bare &") << summary("1", manySites(1, "AT&T"));
    QTest::newRow("not UTF-8") << declaredUtf8(summary("1", manySites(1, "Caf\xE9")));
    QTest::newRow("undefined entity") << summary("1", manySites(1, "A&nbsp;B"));
    // The fault comes long after the first pieces of the body have been read.
    QTest::newRow("bare & after 100 sites") << summary("100", manySites(100, "AT&T"));
    QTest::newRow("not UTF-8 after 100 sites")
        << declaredUtf8(summary("100", manySites(100, "Caf\xE9")));
}

void TestDispatch::malformedReportIsRefused() {
    QFETCH(QByteArray, response);
    WireFixture f;
    TMainForm &w = f.create();
    QVERIFY(f.logInOverWire());
    f.answer(response);

    QVERIFY(f.waitFor([&f] { return !f.dialogs.boxes.isEmpty(); }));

    QCOMPARE(f.dialogs.texts(), QStringList{"Connection to Vantiro failed."});
    QCOMPARE(f.statusPanel(0), QStringLiteral("Logged Off"));
    QCOMPARE(f.statusPanel(1), QString());
    QCOMPARE(w.ReportCount, 0);
    QVERIFY(w.CommunicatorForm().SessionID().isEmpty());
    QVERIFY(!w.XMLDoc().hasNodes());
    QVERIFY(f.control<QPushButton>("BtnLogin")->isEnabled());
    QCOMPARE(currentPage(f), QStringLiteral("TabConfigure"));
}

void TestDispatch::largeReportIsReadAsItArrives() {
    WireFixture f;
    TMainForm &w = f.create();
    QVERIFY(f.logInOverWire());
    const QByteArray body = summary("300", manySites(300, "Last+Site"));
    QVERIFY(body.size() > 5 * 4096); // many pieces of the transport
    f.answer(body);
    QVERIFY(f.waitFor([&w] { return w.ReportCount == 1; }));

    const QAbstractItemModel *model = w.TreeViewForm().VST()->model();
    QCOMPARE(model->rowCount(), 300);
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("Site1"));
    QCOMPARE(model->index(299, 0).data().toString(), QStringLiteral("Last Site"));
    QCOMPARE(model->index(0, 4, model->index(299, 0)).data().toString(), QStringLiteral("4"));
    QVERIFY(f.dialogs.boxes.isEmpty());
    QCOMPARE(f.statusPanel(0), QStringLiteral("Logged In"));
}

void TestDispatch::emptySessionIdInSummaryEndsTheSession() {
    WireFixture f;
    TMainForm &w = f.create();
    QVERIFY(f.logInOverWire());
    f.answer(MainFormFixture::response("summary", "0", "", "0"));
    QVERIFY(f.waitForRequests(2));
    QVERIFY(f.waitFor([&w] { return w.CommunicatorForm().SessionID().isEmpty(); }));

    w.JvTimerTimer();

    QCOMPARE(f.server.requests.size(), 2);
}

void TestDispatch::logout() {
    WireFixture f;
    TMainForm &w = f.create();
    QVERIFY(f.logInOverWire());
    w.LoginTimer().stop();
    QSignalSpy quit(&w, &TMainForm::quitRequested);
    f.answer(MainFormFixture::response("logout", "0", {}));

    f.control<QToolButton>("BtnLogout")->click();
    QCOMPARE(w.ProgressDialog().text(), QStringLiteral("Logging out..."));
    QCOMPARE(f.statusPanel(1), QStringLiteral("Logging out..."));
    QVERIFY(f.waitFor([&f] { return f.statusPanel(0) == QStringLiteral("Logged Off"); }));

    QCOMPARE(f.bodies().last(), QByteArray("&vda=1&action=logout&vtSession=S1&slp=1"));
    QVERIFY(w.CommunicatorForm().SessionID().isEmpty());
    QVERIFY(f.control<QPushButton>("BtnLogin")->isEnabled());
    QVERIFY(!f.control<QToolButton>("BtnRefresh")->isEnabled());
    QVERIFY(!w.ProgressDialog().isShown());
    QCOMPARE(quit.size(), 0);
    QVERIFY(f.dialogs.boxes.isEmpty());
}

void TestDispatch::exitWhileLoggedIn() {
    WireFixture f;
    TMainForm &w = f.create();
    w.show();
    QVERIFY(f.logInOverWire());
    w.LoginTimer().stop();
    w.move(50, 60);
    QSignalSpy quit(&w, &TMainForm::quitRequested);
    f.answer(MainFormFixture::response("logout", "0", {}));

    f.control<QAction>("Exit1")->trigger();

    QCOMPARE(quit.size(), 1);
    QCOMPARE(f.settings().ReadInteger("Layout", "mfl", 0), 50);
    QCOMPARE(f.settings().ReadInteger("Layout", "mft", 0), 60);
    QVERIFY(f.waitForRequests(2));
    QCOMPARE(f.bodies().last(), QByteArray("&vda=1&action=logout&vtSession=S1&slp=1"));
    // A logout response that still arrives saves once more and asks to quit again.
    QVERIFY(f.waitFor([&quit] { return quit.size() == 2; }));
}

void TestDispatch::watchdogHangsUp_data() {
    QTest::addColumn<int>("sentBeforeWatchdog");
    QTest::newRow("nothing sent") << 0;
    QTest::newRow("half of the body sent") << -1;
}

void TestDispatch::watchdogHangsUp() {
    QFETCH(int, sentBeforeWatchdog);
    const QByteArray late = MainFormFixture::response("login", "0", "LATE");
    const QByteArray whole = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " +
                             QByteArray::number(late.size()) + "\r\n\r\n" + late;
    const qsizetype sent = sentBeforeWatchdog < 0 ? whole.size() - late.size() / 2 : 0;

    WireFixture f;
    TMainForm &w = f.create();
    f.control<QLineEdit>("TxtUsername")->setText("demo");
    f.control<QLineEdit>("TxtPassword")->setText("pw");
    // The service says nothing more for now.
    const QList<QByteArray> writes =
        sent > 0 ? QList<QByteArray>{whole.left(sent)} : QList<QByteArray>{};
    f.answer(LoopbackHttpServer::Script{writes, false});
    w.Login();
    QVERIFY(f.waitForRequests(1));
    if (sent > 0)
        QVERIFY(f.waitFor([&w] { return w.XMLDoc().isLoading(); }));
    for (int tick = 1; tick <= 45; ++tick)
        w.ProgressDialogProgress();
    QCOMPARE(w.ProgressDialog().position(), 90);
    QVERIFY(f.dialogs.boxes.isEmpty());

    w.ProgressDialogProgress();

    QCOMPARE(f.dialogs.texts(), QStringList{"Connection to Vantiro failed."});
    QVERIFY(!w.ProgressDialog().isShown());
    QCOMPARE(f.statusPanel(0), QStringLiteral("Logged Off"));
    QVERIFY(!w.XMLDoc().isLoading());
    // The connection is closed from this side: the rest of the answer finds nobody.
    QVERIFY(f.waitFor([&f] { return f.server.closedConnections == 1; }));
    QCOMPARE(f.server.answerHeld(whole.mid(sent)), 0);
    QVERIFY(!w.CommunicatorForm().HTTP.isBusy());
    QCOMPARE(f.statusPanel(0), QStringLiteral("Logged Off"));
    QCOMPARE(w.CommunicatorForm().SessionID(), QByteArray());
    QCOMPARE(f.dialogs.texts(), QStringList{"Connection to Vantiro failed."});
    QVERIFY(!w.LoginTimer().isActive());
}

void TestDispatch::refreshWithoutSessionSendsNothing() {
    WireFixture f;
    TMainForm &w = f.create();
    QVERIFY(f.logInOverWire());
    w.LoginTimer().stop();
    w.FailedToConnect();
    QVERIFY(f.control<QToolButton>("BtnRefresh")->isEnabled());

    f.control<QToolButton>("BtnRefresh")->click();

    QVERIFY(w.ProgressDialog().isShown());
    QCOMPARE(w.ProgressDialog().text(), QStringLiteral("Downloading General Summary report..."));
    for (int tick = 1; tick <= 46; ++tick)
        w.ProgressDialogProgress();
    QCOMPARE(f.dialogs.texts(),
             (QStringList{"Connection to Vantiro failed.", "Connection to Vantiro failed."}));
    QCOMPARE(f.server.requests.size(), 1);
}

void TestDispatch::summaryPageRequestsFirstReportOnly() {
    WireFixture f;
    TMainForm &w = f.create();
    QVERIFY(f.logInOverWire());
    w.LoginTimer().stop();
    auto *pages = f.control<QTabWidget>("PageControl");
    pages->setTabVisible(pages->indexOf(f.control<QWidget>("TabTreeView")), true);
    f.answer(summary("1"));

    pages->setCurrentWidget(f.control<QWidget>("TabTreeView"));
    QVERIFY(f.waitFor([&w] { return w.ReportCount == 1; }));
    pages->setCurrentWidget(f.control<QWidget>("TabConfigure"));
    pages->setCurrentWidget(f.control<QWidget>("TabTreeView"));

    QCOMPARE(f.server.requests.size(), 2);
}

void TestDispatch::refreshTimerFindsNoSession() {
    MainFormFixture f;
    TMainForm &w = f.create();
    f.control<QPushButton>("BtnSavePreferences")->click();
    QVERIFY(w.JvTimer().isActive());

    w.JvTimerTimer();

    QVERIFY(!w.JvTimer().isActive());
    QVERIFY(f.http.requests.isEmpty());
}

void TestDispatch::transportFailures_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("texts");
    const QString support = QString::fromUtf8(BuildConfig::SupportUrl);
    QTest::newRow("unreachable")
        << -1
        << QStringList{"Connection to Vantiro failed.",
                       "Error id: 0x002.\n\r\n\rPlease make sure you are connected to the Internet "
                       "and try again.\n\r\n\rContact tech support at " +
                           support + " if the problem persists."};
    QTest::newRow("404") << 404
                         << QStringList{"Connection to Vantiro failed.",
                                        "Error Id: 0x404.\n\r\n\rPlease visit " + support +
                                            " and submit a trouble ticket."};
    QTest::newRow("short body") << 0 << QStringList{"Connection to Vantiro failed."};
}

void TestDispatch::transportFailures() {
    QFETCH(int, status);
    QFETCH(QStringList, texts);
    WireFixture f;
    TMainForm &w = f.create();
    QVERIFY(f.logInOverWire());
    w.LoginTimer().stop();
    if (status < 0)
        w.CommunicatorForm().HTTP.settings.url =
            QStringLiteral("http://127.0.0.1:%1/").arg(LoopbackHttpServer::closedPort());
    else if (status > 0)
        f.answer(LoopbackHttpServer::response("HTTP/1.1 " + QByteArray::number(status) + " Gone",
                                              {"Content-Type: text/html"}, "gone"));
    else
        f.answer(LoopbackHttpServer::response(
            "HTTP/1.1 200 OK", {"Content-Type: text/xml", "Content-Length: 5000"}, summary("1")));

    f.control<QToolButton>("BtnRefresh")->click();

    QVERIFY(f.waitFor([&f, &texts] { return f.dialogs.boxes.size() == texts.size(); }));
    QCOMPARE(f.dialogs.texts(), texts);
    QCOMPARE(f.statusPanel(0), QStringLiteral("Logged Off"));
    QVERIFY(w.CommunicatorForm().SessionID().isEmpty());
    QCOMPARE(currentPage(f), QStringLiteral("TabConfigure"));
    QVERIFY(!w.ProgressDialog().isShown());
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
    f.answer(gone);
    f.answer(gone);
    bool failedAgain = false;
    f.dialogs.onShow = [&](const DialogsRecorder::Box &) {
        if (failedAgain)
            return;
        // While the first box is open, a login goes out and fails as well.
        f.control<QPushButton>("BtnLogin")->click();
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
