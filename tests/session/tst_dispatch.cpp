/*
 * Drives the main form and checks what service answers, timer ticks and transport events do to the
 * session, the status bar, the dialogs and the next request. Each test makes its own
 * MainFormFixture, creates the window, usually starts or completes a login, then hands in an
 * answer with respond or raises an event. Since the test decides when an answer arrives, request
 * counts and bodies can be compared exactly. Timer slots are mostly called directly; the only real
 * wait is for the login timer.
 */
#include "MainFormFixture.h"

#include "BuildConfig.h"
#include "report/ReportTreeModel.h"
#include "report/TTreeViewForm.h"
#include "service/TCommunicatorForm.h"
#include "shell/DesktopAlert.h"
#include "shell/DesktopAlertWindow.h"
#include "shell/ProgressWindow.h"
#include "shell/ProgressWindowFrame.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

namespace {
// The name is form-encoded: the plus sign stands for a blank and %21 for an exclamation mark, so
// the tree has to show "My Site!". summaryLoadsTheTree looks for val4 in column 4.
const QByteArray OneSiteReport = "<body><site><name>My+Site%21</name>"
                                 "<row><val0>Today</val0><val1>1</val1><val2>2</val2>"
                                 "<val3>3</val3><val4>4</val4></row></site></body>";
}

// Qt Test runs a slot ending in _data first and then calls the slot of the same name once for each
// row it added. The rows share no window or settings through this class, which has no fields.
class TestDispatch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loginSuccess();
    void loginSuccessFollowedBySummaryRequest();
    void loginWithoutSavePasswordForgetsIt();
    void loginWithoutKeyringTellsOncePerRun();
    void serviceError_data();
    void serviceError();
    void ignoredContentTypes_data();
    void ignoredContentTypes();
    void undispatchableResponses_data();
    void undispatchableResponses();
    void summaryWithoutSites();
    void summaryLoadsTheTree();
    void emptySessionIdInSummaryEndsTheSession();
    void logoutResponse();
    void logoutResponseWhileExiting();
    void watchdogGivesUpOnThe46thTick();
    void refreshWithoutSessionSendsNothing();
    void summaryPageRequestsFirstReportOnly();
    void refreshTimerFindsNoSession();
    void transportFailures_data();
    void transportFailures();
};

// A login answer with error id 0 stores the session, switches the buttons over and arms the timer
// that will ask for the first summary. No request for the summary is checked here; the next test
// follows the timer.
void TestDispatch::loginSuccess() {
    MainFormFixture f;
    TMainForm &w = f.create();
    QCOMPARE(f.dialogs.boxes.size(), 0);
    f.logIn("S1");

    QCOMPARE(w.CommunicatorForm().SessionID(), QByteArray("S1"));
    QCOMPARE(f.statusPanel(0), QStringLiteral("Logged In"));
    QCOMPARE(f.statusPanel(1), QString());
    for (const char *button : {"BtnVantiro", "BtnRefresh", "BtnLogout"})
        QVERIFY2(f.control<QToolButton>(button)->isEnabled(), button);
    QVERIFY(!f.control<QPushButton>("BtnLogin")->isEnabled());
    QVERIFY(!w.ProgressDialog().isShown());
    QCOMPARE(f.settings().ReadString("Account", "Username", "?"), QStringLiteral("demo"));
    // The password goes to the credential store, while the settings file gets an empty string in
    // its place. The next two lines check both the raw text of the file and the value read back
    // from it.
    QCOMPARE(f.credentials.passwords.value("demo"), QStringLiteral("pw"));
    QVERIFY2(f.iniText().contains("Password=0:"), "the file holds the encoded empty string");
    QCOMPARE(f.settings().ReadString("Account", "Password", "?"), QString());
    QVERIFY(w.UpdateCheckArmed);
    QVERIFY(w.LoginTimer().isActive());
    QCOMPARE(w.LoginTimer().interval(), 750);
    QVERIFY(f.dialogs.boxes.isEmpty());
}

// Follows the login timer through a real timeout, where the other tests call LoginTimerTimer
// themselves. That makes this the test that proves the timer is connected to the request.
void TestDispatch::loginSuccessFollowedBySummaryRequest() {
    MainFormFixture f;
    TMainForm &w = f.create();
    f.logIn("S1");
    // Only the login has gone out so far, so the second request below must come from the timer.
    QCOMPARE(f.http.requests.size(), 1);

    QSignalSpy fired(&w.LoginTimer(), &QTimer::timeout);
    // The timer is set to 750 ms, so 2000 ms leaves room for a slow machine. wait also returns at
    // once when the signal comes.
    QVERIFY(fired.wait(2000));

    QCOMPARE(f.http.requests.size(), 2);
    // The whole body is compared, so the order of the fields counts as well as their values.
    // Account and password are sent again beside the session id.
    QCOMPARE(f.lastBody(), QByteArray("&vda=1&ac=demo&pw=pw&vtSession=S1&slp=1&action=summary"));
    // The timer must not stay active after firing, or it would ask for the summary again every 750
    // ms.
    QVERIFY(!w.LoginTimer().isActive());
    QCOMPARE(f.statusPanel(1), QStringLiteral("Downloading General Summary..."));
    QVERIFY(w.ProgressDialog().isShown());
    QCOMPARE(w.ProgressDialog().text(), QStringLiteral("Downloading General Summary report..."));
}

void TestDispatch::loginWithoutSavePasswordForgetsIt() {
    MainFormFixture f;
    // An older stored password shows that logging in with the box unchecked deletes what is there,
    // and does not merely skip the saving.
    f.credentials.passwords.insert("demo", "old");
    f.create();
    f.control<QCheckBox>("ChkSavePassword")->setChecked(false);
    f.logIn();

    QVERIFY(!f.credentials.passwords.contains("demo"));
    QCOMPARE(f.settings().ReadString("Account", "Password", "?"), QString());
    // Dropping the window and creating another stands for a second start of the program with the
    // same settings and credentials. The password field must be empty then, and the request count
    // stays at 1, so the second start does not log in by itself.
    f.window.reset();
    f.create();
    QCOMPARE(f.control<QLineEdit>("TxtPassword")->text(), QString());
    QCOMPARE(f.http.requests.size(), 1);
}

// Two logins run in the same window while the credential store is unavailable. Both fail to save
// the password, but only one box may appear.
void TestDispatch::loginWithoutKeyringTellsOncePerRun() {
    MainFormFixture f;
    f.credentials.available = false;
    f.create();
    f.logIn("S1");
    f.logIn("S2");

    QCOMPARE(f.dialogs.boxes.size(), 1);
    QCOMPARE(f.dialogs.boxes.first().kind, QStringLiteral("information"));
    QVERIFY(f.dialogs.boxes.first().text.contains("could not be saved"));
    // The password must not fall back to the settings file in readable form when the store cannot
    // take it.
    QVERIFY(!f.iniText().contains("pw"));
}

void TestDispatch::serviceError_data() {
    QTest::addColumn<QByteArray>("msg");
    QTest::addColumn<QString>("shown");
    QTest::newRow("short") << QByteArray("Invalid account or password.")
                           << QStringLiteral("Invalid account or password.");
    // The message has 254 + 2 + 40 = 296 characters. The cut keeps 255 of them, which is the 254
    // letters a and the b, so a limit one too low or too high would show as a missing b or an
    // extra c.
    const QByteArray longMessage = QByteArray(254, 'a') + "bc" + QByteArray(40, 'z');
    QTest::newRow("cut after 255") << longMessage << QString(QByteArray(254, 'a') + "b");
    // An empty message still opens the warning box, with no text in it. That differs from an
    // answer with no message at all, which undispatchableResponses covers.
    QTest::newRow("empty") << QByteArray("") << QString();
}

void TestDispatch::serviceError() {
    QFETCH(QByteArray, msg);
    QFETCH(QString, shown);
    MainFormFixture f;
    TMainForm &w = f.create();
    f.control<QLineEdit>("TxtPassword")->setText("pw");
    // A session set beforehand makes the clearing visible. The answer carries S1 as well, so the
    // check below proves that neither the old id nor the new one survives an error.
    w.CommunicatorForm().SetSession("OLD");
    w.Login();

    f.respond(MainFormFixture::response("login", "7", "S1", "0", msg));

    QCOMPARE(f.dialogs.boxes, (QList<DialogsRecorder::Box>{{"warning", "Warning", shown}}));
    QVERIFY(w.CommunicatorForm().SessionID().isEmpty());
    QCOMPARE(f.control<QTabWidget>("PageControl")->currentWidget()->objectName(),
             QStringLiteral("TabConfigure"));
    // After a refused login the user is back on the configuration page with the cursor in the name
    // field, ready to try again.
    QCOMPARE(w.focusWidget(), f.control<QLineEdit>("TxtUsername"));
    QVERIFY(!w.LoginTimer().isActive());
    QVERIFY(!w.ProgressDialog().isShown());
}

// The content type has to be exactly text/xml. A charset parameter or capital letters are enough
// for the answer to be ignored, although HTTP itself treats media types without regard to case.
void TestDispatch::ignoredContentTypes_data() {
    QTest::addColumn<QByteArray>("contentType");
    QTest::newRow("html") << QByteArray("text/html");
    QTest::newRow("xml with charset") << QByteArray("text/xml; charset=utf-8");
    QTest::newRow("upper case") << QByteArray("TEXT/XML");
    QTest::newRow("missing") << QByteArray();
}

void TestDispatch::ignoredContentTypes() {
    QFETCH(QByteArray, contentType);
    MainFormFixture f;
    TMainForm &w = f.create();
    f.control<QLineEdit>("TxtPassword")->setText("pw");
    w.Login();
    QVERIFY(w.ProgressDialog().isShown());

    f.respond(MainFormFixture::response("login", "0", "S1"), contentType);

    // The body is a valid login answer, so an empty session id shows that it was never acted on.
    // Unlike a malformed answer, an ignored one closes the progress dialog without a failure box
    // and leaves "Logging in..." in the status bar.
    QVERIFY(w.CommunicatorForm().SessionID().isEmpty());
    QCOMPARE(f.statusPanel(0), QStringLiteral("Not Connected"));
    QCOMPARE(f.statusPanel(1), QStringLiteral("Logging in..."));
    QVERIFY(!w.ProgressDialog().isShown());
    QVERIFY(f.dialogs.boxes.isEmpty());
}

// These answers are handed in without a content type of their own and fail on their content
// instead. The rows go from no XML at all to a single missing field. In the last one error id 1
// calls for a message, which the answer does not have.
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
    MainFormFixture f;
    TMainForm &w = f.create();
    f.control<QLineEdit>("TxtPassword")->setText("pw");
    w.Login();

    f.respond(body);

    // Whatever is missing, the outcome is the same: one box, the logged-off state and a login
    // button that works again.
    QCOMPARE(f.dialogs.texts(), QStringList{"Connection to Vantiro failed."});
    QCOMPARE(f.statusPanel(0), QStringLiteral("Logged Off"));
    QVERIFY(w.CommunicatorForm().SessionID().isEmpty());
    QVERIFY(!w.ProgressDialog().isShown());
    // The parsed document must be closed on the failure path too, so that nothing of a bad answer
    // stays open for the next one.
    QVERIFY(!w.XMLDoc().isActive());
    QVERIFY(f.control<QPushButton>("BtnLogin")->isEnabled());
}

void TestDispatch::summaryWithoutSites() {
    MainFormFixture f;
    TMainForm &w = f.create();
    f.logIn("S1");
    // Calls the timer's slot directly, which sends the summary request without the 750 ms wait.
    w.LoginTimerTimer();
    // The fourth argument, "0", is the only difference from the answer in summaryLoadsTheTree. The
    // report text still contains a site, so the empty tree shows that this number decides whether
    // the report is loaded.
    f.respond(MainFormFixture::response("summary", "0", "S1", "0", {}, OneSiteReport));

    auto *pages = f.control<QTabWidget>("PageControl");
    QVERIFY(pages->isTabVisible(pages->indexOf(f.control<QWidget>("TabTreeView"))));
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("TabTreeView"));
    QCOMPARE(w.TreeViewForm().model()->rowCount(), 0);
    QCOMPARE(w.ReportCount, 0);
    QVERIFY(w.JvTimer().isActive());
    // 600000 ms is ten minutes between automatic refreshes.
    QCOMPARE(w.JvTimer().interval(), 600000);
    // Login and summary make two. The answer also brings the tree page to the front, and that page
    // change must not send a third request while ReportCount is still 0.
    QCOMPARE(f.http.requests.size(), 2);
}

void TestDispatch::summaryLoadsTheTree() {
    MainFormFixture f;
    TMainForm &w = f.create();
    f.logIn("S1");
    w.LoginTimerTimer();
    f.respond(MainFormFixture::response("summary", "0", "S1", "1", {}, OneSiteReport));

    QTreeView *tree = w.TreeViewForm().VST();
    QCOMPARE(tree->model()->rowCount(), 1);
    const QModelIndex site = tree->model()->index(0, 0);
    QCOMPARE(site.data().toString(), QStringLiteral("My Site!"));
    // Column 4 of the first row below the site holds val4.
    QCOMPARE(tree->model()->index(0, 4, site).data().toString(), QStringLiteral("4"));
    QVERIFY(tree->isExpanded(site));
    QCOMPARE(w.ReportCount, 1);
    QVERIFY(f.statusPanel(1).startsWith("Generated: "));
    QVERIFY(w.desktopAlert().isShown());
    QVERIFY(!w.ProgressDialog().isShown());
    // Read with false as the default, so the check passes only if the expanded state was really
    // stored. The section name uses the decoded site name.
    QVERIFY(f.settings().ReadBool("Site.My Site!", "expanded", false));
}

void TestDispatch::emptySessionIdInSummaryEndsTheSession() {
    MainFormFixture f;
    TMainForm &w = f.create();
    f.logIn("S1");
    w.LoginTimerTimer();
    // The session id is present but empty, which ends the session; the answer is otherwise a plain
    // success with error id 0.
    f.respond(MainFormFixture::response("summary", "0", "", "0"));

    QVERIFY(w.CommunicatorForm().SessionID().isEmpty());
    // A refresh tick after that must find no session and send nothing, so the count stays at login
    // plus summary.
    w.JvTimerTimer();
    QCOMPARE(f.http.requests.size(), 2);
}

void TestDispatch::logoutResponse() {
    MainFormFixture f;
    TMainForm &w = f.create();
    f.logIn("S1");
    QSignalSpy quit(&w, &TMainForm::quitRequested);
    f.control<QToolButton>("BtnLogout")->click();
    QCOMPARE(f.lastBody(), QByteArray("&vda=1&action=logout&vtSession=S1&slp=1"));
    QCOMPARE(w.ProgressDialog().text(), QStringLiteral("Logging out..."));

    f.respond(MainFormFixture::response("logout", "0", {}));

    QCOMPARE(f.statusPanel(0), QStringLiteral("Logged Off"));
    QVERIFY(w.CommunicatorForm().SessionID().isEmpty());
    QVERIFY(f.control<QPushButton>("BtnLogin")->isEnabled());
    QVERIFY(!f.control<QToolButton>("BtnRefresh")->isEnabled());
    // Logging out with the button leaves the program running. Only the exit action, tested next,
    // asks to quit.
    QCOMPARE(quit.size(), 0);
}

void TestDispatch::logoutResponseWhileExiting() {
    MainFormFixture f;
    TMainForm &w = f.create();
    f.logIn("S1");
    QSignalSpy quit(&w, &TMainForm::quitRequested);
    f.control<QAction>("Exit1")->trigger();
    // The exit action asks to quit at once, before any logout answer is in. The answer then asks a
    // second time, so whatever handles quitRequested has to cope with getting it twice.
    QCOMPARE(quit.size(), 1);

    f.respond(MainFormFixture::response("logout", "0", {}));

    QCOMPARE(quit.size(), 2);
}

void TestDispatch::watchdogGivesUpOnThe46thTick() {
    MainFormFixture f;
    TMainForm &w = f.create();
    f.control<QLineEdit>("TxtPassword")->setText("pw");
    w.Login();
    // Each tick moves the bar by 2, so 45 ticks give 90 with no failure yet. The slot is called
    // directly, which keeps the test free of real waiting.
    for (int tick = 1; tick <= 45; ++tick)
        w.ProgressDialogProgress();
    QCOMPARE(w.ProgressDialog().position(), 90);
    QVERIFY(f.dialogs.boxes.isEmpty());

    // The 46th tick gives up and ends in the same state as a failed connection.
    w.ProgressDialogProgress();

    QCOMPARE(f.dialogs.texts(), QStringList{"Connection to Vantiro failed."});
    QVERIFY(!w.ProgressDialog().isShown());
    QCOMPARE(f.statusPanel(0), QStringLiteral("Logged Off"));
}

void TestDispatch::refreshWithoutSessionSendsNothing() {
    MainFormFixture f;
    TMainForm &w = f.create();
    f.logIn("S1");
    // A general transport error ends the session but leaves the refresh button enabled, unlike a
    // logout. That is how the button can be clicked with no session.
    f.http.events.OnAnyError();
    QCOMPARE(f.dialogs.texts(), QStringList{"Connection to Vantiro failed."});
    QVERIFY(f.control<QToolButton>("BtnRefresh")->isEnabled());

    f.control<QToolButton>("BtnRefresh")->click();

    // The one request is the login. The click opens the progress dialog but sends nothing.
    QCOMPARE(f.http.requests.size(), 1);
    QVERIFY(w.ProgressDialog().isShown());
    QCOMPARE(w.ProgressDialog().text(), QStringLiteral("Downloading General Summary report..."));
}

// Opening the tree page asks for a summary only while no report has been loaded.
void TestDispatch::summaryPageRequestsFirstReportOnly() {
    MainFormFixture f;
    TMainForm &w = f.create();
    f.logIn("S1");
    auto *pages = f.control<QTabWidget>("PageControl");
    pages->setTabVisible(pages->indexOf(f.control<QWidget>("TabTreeView")), true);

    pages->setCurrentWidget(f.control<QWidget>("TabTreeView"));
    // The count is checked straight after the page change, without waiting for the login timer, so
    // the second request comes from the page.
    QCOMPARE(f.http.requests.size(), 2);
    f.respond(MainFormFixture::response("summary", "0", "S1", "1", {}, OneSiteReport));
    pages->setCurrentWidget(f.control<QWidget>("TabConfigure"));
    pages->setCurrentWidget(f.control<QWidget>("TabTreeView"));

    QCOMPARE(w.ReportCount, 1);
    // ReportCount is 1 by now, so leaving the page and coming back sends nothing more.
    QCOMPARE(f.http.requests.size(), 2);
}

void TestDispatch::refreshTimerFindsNoSession() {
    MainFormFixture f;
    TMainForm &w = f.create();
    // Saving the preferences starts the refresh timer even though nobody has logged in. The first
    // tick then stops it and sends nothing.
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
    // -1 means that no HTTP status exists because the host was not reached; transportFailures
    // raises a different event for it.
    QTest::newRow("unreachable")
        << -1
        << QStringList{"Connection to Vantiro failed.",
                       "Error id: 0x002.\n\r\n\rPlease make sure you are connected to the Internet "
                       "and try again.\n\r\n\rContact tech support at " +
                           support + " if the problem persists."};
    // The decimal status is written after 0x as it stands, so 404 is shown as 0x404 and not
    // converted to hexadecimal.
    QTest::newRow("404") << 404
                         << QStringList{"Connection to Vantiro failed.",
                                        "Error Id: 0x404.\n\r\n\rPlease visit " + support +
                                            " and submit a trouble ticket."};
}

void TestDispatch::transportFailures() {
    QFETCH(int, status);
    QFETCH(QStringList, texts);
    MainFormFixture f;
    TMainForm &w = f.create();
    f.logIn("S1");

    // The general error comes first and the specific one after it, in the order the expected texts
    // are listed. Each opens one box, and together they must end the session only once with the
    // same final state.
    f.http.events.OnAnyError();
    if (status < 0)
        f.http.events.OnHostUnreachable();
    else
        f.http.events.OnHTTPError(status, "gone");

    QCOMPARE(f.dialogs.texts(), texts);
    QCOMPARE(f.statusPanel(0), QStringLiteral("Logged Off"));
    QVERIFY(w.CommunicatorForm().SessionID().isEmpty());
    QCOMPARE(f.control<QTabWidget>("PageControl")->currentWidget()->objectName(),
             QStringLiteral("TabConfigure"));
}

// Called from main, which has already made the QApplication that the windows need. The result is 0
// when every test passed.
int runDispatchTests(int argc, char *argv[]) {
    TestDispatch test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dispatch.moc"
