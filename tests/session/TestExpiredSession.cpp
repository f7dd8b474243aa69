#include "TestClass.h"
#include "WireFixture.h"

#include "service/TCommunicatorForm.h"
#include "shell/ProgressWindow.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {
// Serves both as the service's message and as the expected box text, so the form has to show it
// unchanged.
const QByteArray Expired = "Your session has expired. Please log in again.";
// Differs from QuietLoginBody only in slp: 1 for the login the user makes, 0 for the one the form
// makes by itself. Bodies are compared whole, so the order of the parameters counts too.
const QByteArray UserLoginBody = "&vda=1&ac=demo&pw=pw&view=xml&action=login&slp=1";
const QByteArray QuietLoginBody = "&vda=1&ac=demo&pw=pw&view=xml&action=login&slp=0";

// Builds a failed reply: the second argument is "1" here, where the successful replies below pass
// "0", and no session is given.
QByteArray serviceError(const QByteArray &action, const QByteArray &msg) {
    return MainFormFixture::response(action, "1", {}, {}, msg);
}

// summaryBody("S1", 0) gives "&vda=1&ac=demo&pw=pw&vtSession=S1&slp=0&action=summary".
QByteArray summaryBody(const QByteArray &session, int userAction) {
    return "&vda=1&ac=demo&pw=pw&vtSession=" + session + "&slp=" + QByteArray::number(userAction) +
           "&action=summary";
}

// A failing QVERIFY returns from this helper only; the test is marked as failed, but its caller
// normally runs on.
void showActive(TMainForm &w) {
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

// Has to run before create() if the form is to find the value in place when it is built.
void setAutoLogin(MainFormFixture &f, bool on) {
    f.settings().WriteBool(QStringLiteral("Settings"), QStringLiteral("autologin"), on);
}

// What the user sees of the logged-off state.
void verifyLoggedOff(WireFixture &f) {
    TMainForm &w = f.form();
    QVERIFY(w.CommunicatorForm().SessionID().isEmpty());
    QCOMPARE(f.statusPanel(0), QStringLiteral("Logged Off"));
    QCOMPARE(f.statusPanel(1), QString());
    QVERIFY(f.control<QPushButton>("BtnLogin")->isEnabled());
    QVERIFY(!f.control<QToolButton>("BtnRefresh")->isEnabled());
    QVERIFY(!f.control<QToolButton>("BtnLogout")->isEnabled());
    // A running timer could start requests after the failure; the timer rows below show that
    // JvTimerTimer() sends a report.
    QVERIFY(!w.JvTimer().isActive());
    QVERIFY(!w.LoginTimer().isActive());
    QVERIFY(!w.ProgressDialog().isShown());
    QCOMPARE(f.control<QTabWidget>("PageControl")->currentWidget()->objectName(),
             QStringLiteral("TabConfigure"));
    // Asks the window for its own focus child, which holds even while another window is the active
    // one.
    QCOMPARE(w.focusWidget(), f.control<QLineEdit>("TxtUsername"));
}
} // namespace

// A session the service has ended (an idle limit, a restart of the service), as the window
// shows it: logged off and usable; and the quiet login again through the keyboard and without
// a keyring. The rest of it is TestWorkflowExpiredSession's.
class TestExpiredSession : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void serviceErrorLeavesTheWindowLoggedOff();
    void refreshLogsInAgainQuietly_data();
    void refreshLogsInAgainQuietly();
};

// What the user sees once a service error has ended the session (which errors do, and what
// is sent, is TestWorkflowExpiredSession's): logged off, the keys in the user name, F5 inert.
void TestExpiredSession::serviceErrorLeavesTheWindowLoggedOff() {
    WireFixture f;
    setAutoLogin(f, false);
    TMainForm &w = f.create();
    showActive(w);
    QVERIFY(f.logInOverWire());
    f.answer(serviceError("summary", Expired));
    w.LoginTimer().stop();
    f.control<QToolButton>("BtnRefresh")->click();

    QVERIFY(f.waitFor([&f] { return !f.dialogs.boxes.isEmpty(); }));
    QCOMPARE(f.dialogs.boxes, (QList<DialogsRecorder::Box>{{"warning", "Warning", Expired}}));
    verifyLoggedOff(f);
    // Nothing more goes out, and Refresh cannot be pressed into a request that never leaves.
    QCOMPARE(f.server.requests.size(), 2);
    showActive(w);
    QTest::keyClick(&w, Qt::Key_F5);
    QVERIFY(!w.ProgressDialog().isShown());
    QCOMPARE(f.server.requests.size(), 2);
}

void TestExpiredSession::refreshLogsInAgainQuietly_data() {
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<int>("userAction");
    QTest::addColumn<bool>("keyringAvailable");
    QTest::newRow("F5") << "F5" << 1 << true;
    QTest::newRow("timer, no keyring") << "timer" << 0 << false;
}

// Expects four requests: the user's login, the report refused for S1, a quiet login that yields
// S2, and the report again under S2. Nothing here writes the autologin setting, so the test
// depends on the value already in force.
void TestExpiredSession::refreshLogsInAgainQuietly() {
    QFETCH(QString, trigger);
    QFETCH(int, userAction);
    QFETCH(bool, keyringAvailable);
    WireFixture f;
    f.credentials.available = keyringAvailable;
    TMainForm &w = f.create();
    showActive(w);
    QVERIFY(f.logInOverWire("S1"));
    w.LoginTimer().stop();
    // Without this reset, a 1 left from the login could pass for the one that the Refresh and F5
    // rows must set themselves.
    w.CommunicatorForm().UserAction = 0;     // as after any report
    QTRY_COMPARE(f.credentials.answered, 1); // the password saved, or the keyring missed
    // Boxes shown during the login are left out of account; only the recovery has to be silent.
    const int boxesBefore = f.dialogs.boxes.size();
    f.answer(serviceError("summary", Expired));
    f.answer(MainFormFixture::response("login", "0", "S2"));
    f.answer(MainFormFixture::response("summary", "0", "S2", "0"));

    if (trigger == QLatin1String("Refresh"))
        f.control<QToolButton>("BtnRefresh")->click();
    else if (trigger == QLatin1String("F5")) {
        showActive(w); // the progress window of the login had the focus
        QTest::keyClick(&w, Qt::Key_F5);
    } else
        w.JvTimerTimer();

    QVERIFY(f.waitForRequests(4));
    // The fourth request having arrived does not mean its reply has been handled, so the state is
    // read only once the progress window is gone.
    QVERIFY(f.waitFor([&w] { return !w.ProgressDialog().isShown(); }));
    // The repeated report carries slp=1 even in the timer rows, whose first report had 0.
    QCOMPARE(f.bodies(), (QList<QByteArray>{UserLoginBody, summaryBody("S1", userAction),
                                            QuietLoginBody, summaryBody("S2", 1)}));
    QCOMPARE(f.dialogs.boxes.size(), boxesBefore);
    QCOMPARE(w.CommunicatorForm().SessionID(), QByteArray("S2"));
    QCOMPARE(f.statusPanel(0), QStringLiteral("Logged In"));
    QVERIFY(f.control<QToolButton>("BtnRefresh")->isEnabled());
    QVERIFY(w.JvTimer().isActive());
    // Lets pending events run, so that a further keyring lookup would show up in the count.
    QTest::qWait(0);
    QCOMPARE(f.credentials.answered, 1); // the keyring is not asked again
}

VANTIRO_TEST_CLASS(TestExpiredSession)

#include "TestExpiredSession.moc"
