/*
 * Sends key events to the real window and checks where the focus lands, which request goes out or
 * how the report is ordered. Settings are written before create(), since the window takes its
 * starting state from them, and showActive() comes before the keys, because focus and shortcuts
 * need an active window. The fixture's transport records requests at once, so their number is
 * compared straight after a key press, while focus changes may need polling.
 */
#include "MainFormFixture.h"
#include "TestClass.h"

#include "report/ReportTreeModel.h"
#include "report/TTreeViewForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

// The main window from the keyboard: where typing starts, the labels' mnemonics, the order of
// Tab, F5 and Ctrl+Q. (Names for screen readers are the report's and the shell's tests.)
class TestKeyboard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initialFocus_data();
    void initialFocus();
    void labelsLeadToTheirFields_data();
    void labelsLeadToTheirFields();
    void tabReachesEveryControlInOrder();
    void refreshKey_data();
    void refreshKey();
    void quitKey();
    void siteOrderWithoutTheMouse();
    void enterInTheUserName_data();
    void enterInTheUserName();

private:
    // Shows the window and waits until it has the keyboard.
    static void showActive(TMainForm &window);
};

// A QVERIFY that fails here leaves only this helper: the test is marked as failed, but its
// remaining lines still run.
void TestKeyboard::showActive(TMainForm &window) {
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

// With a user name stored, the password is the first thing left to type, so typing starts there.
void TestKeyboard::initialFocus_data() {
    QTest::addColumn<QString>("storedAccount");
    QTest::addColumn<QString>("focused");
    QTest::newRow("first start") << ""
                                 << "TxtUsername";
    QTest::newRow("known user name") << "demo"
                                     << "TxtPassword";
}

void TestKeyboard::initialFocus() {
    QFETCH(QString, storedAccount);
    QFETCH(QString, focused);
    MainFormFixture f;
    // For a first start the entry is left out altogether rather than written as an empty name.
    if (!storedAccount.isEmpty())
        f.settings().WriteString(QStringLiteral("Account"), QStringLiteral("Username"),
                                 storedAccount);
    TMainForm &window = f.create();
    showActive(window);
    // The window can be active before a widget has the focus; waiting keeps the next line from
    // using a null pointer.
    QTRY_VERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), focused);

    // Typing goes into that field.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
    // An exact match also shows that the field was empty, or its text replaced, when typing began.
    QCOMPARE(f.control<QLineEdit>(focused.toLatin1().constData())->text(), QStringLiteral("abc"));
}

void TestKeyboard::labelsLeadToTheirFields_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<char>("mnemonic");
    QTest::addColumn<QString>("field");
    QTest::newRow("user name") << "Label1" << 'U' << "TxtUsername";
    QTest::newRow("password") << "Label2" << 'P' << "TxtPassword";
}

void TestKeyboard::labelsLeadToTheirFields() {
    QFETCH(QString, label);
    QFETCH(char, mnemonic);
    QFETCH(QString, field);
    MainFormFixture f;
    TMainForm &window = f.create();
    showActive(window);
    auto *caption = f.control<QLabel>(label.toLatin1().constData());
    // Qt hands a label's mnemonic on to its buddy, so without one Alt and the letter would lead
    // nowhere.
    QCOMPARE(caption->buddy()->objectName(), field);
    QVERIFY(caption->text().contains(QStringLiteral("&") + QLatin1Char(mnemonic)));
    // Starts from a control that is neither row's target, so that only the shortcut can bring the
    // focus there.
    f.control<QCheckBox>("ChkAutoLogin")->setFocus();
    // Qt's key codes for letters equal their upper-case characters, so 'U' becomes Qt::Key_U; a
    // lower-case letter in the table would not work.
    QTest::keyClick(&window, Qt::Key(mnemonic), Qt::AltModifier);
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), field);
}

void TestKeyboard::tabReachesEveryControlInOrder() {
    MainFormFixture f;
    // The stored name fills the user name but leaves the password empty, which keeps the Login
    // button out of the round.
    f.settings().WriteString(QStringLiteral("Account"), QStringLiteral("Username"),
                             QStringLiteral("demo"));
    TMainForm &window = f.create();
    showActive(window);
    f.control<QLineEdit>("TxtUsername")->setFocus();
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("TxtUsername"));
    QStringList visited{QStringLiteral("TxtUsername")};
    // The limit only stops a round that never comes back to its start. The 17 controls below need
    // 17 presses, the last returning to the user name; a page with more than 20 stops needs a
    // higher limit.
    for (int press = 0; press < 20; ++press) {
        // The key goes to whichever widget has the focus now, so the walk follows the window's own
        // order.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY2(QApplication::focusWidget(), qPrintable(visited.join(QLatin1Char(' '))));
        const QString name = QApplication::focusWidget()->objectName();
        if (name == QLatin1String("TxtUsername"))
            break;
        // The return to the user name ends the loop before this line, so the start is listed once.
        visited << name;
    }
    // The Login button is disabled until both fields hold text, so Tab passes it by, as it
    // passes Refresh and Logout while logged off; from the last control of the page Tab goes
    // round to the tool bar and the page tabs at the top.
    QCOMPARE(visited, QStringList({"TxtUsername", "TxtPassword", "ChkSavePassword", "ChkAutoLogin",
                                   "ChkAutoRefresh", "ChkSummaryAlert", "ChkAutoUpdateCheck",
                                   "ChkDesktopNotifications", "ChkStartAtLogin",
                                   "ChkAlertOnlyOnChange", "BtnSavePreferences", "ChkKeepHistory",
                                   "BtnForgetHistory", "ChkSmartAlerts", "SpinAlertFactor",
                                   "BtnVantiro", "qt_tabwidget_tabbar"}));
}

void TestKeyboard::refreshKey_data() {
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<QByteArray>("request");
    QTest::newRow("logged in") << true
                               << QByteArray("&vda=1&ac=demo&pw=pw&vtSession=S1&slp=1"
                                             "&action=summary");
    // An empty body stands for no request at all: F5 does nothing while logged off.
    QTest::newRow("logged off") << false << QByteArray();
}

void TestKeyboard::refreshKey() {
    QFETCH(bool, loggedIn);
    QFETCH(QByteArray, request);
    MainFormFixture f;
    TMainForm &window = f.create();
    showActive(window);
    if (loggedIn)
        f.logIn();
    // Counted after the login, so its own requests do not mix with the one F5 sends.
    const qsizetype sent = f.http.requests.size();
    QTest::keyClick(&window, Qt::Key_F5);
    if (request.isEmpty()) {
        QCOMPARE(f.http.requests.size(), sent);
    } else {
        QCOMPARE(f.http.requests.size(), sent + 1);
        QCOMPARE(f.lastBody(), request);
    }
}

void TestKeyboard::quitKey() {
    MainFormFixture f;
    TMainForm &window = f.create();
    // The spy has to listen before the key is pressed, as the signal is not repeated.
    QSignalSpy quit(&window, &TMainForm::quitRequested);
    showActive(window);
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(quit.size(), 1);
    // Quitting writes the preferences even when nobody has logged in.
    QVERIFY(f.iniText().contains("[Settings]"));
}

// The order of the sites from the View menu (where the keyboard reaches it), and from a click
// on a heading as well as from the heading's menu.
void TestKeyboard::siteOrderWithoutTheMouse() {
    MainFormFixture f;
    TMainForm &window = f.create();
    showActive(window);
    f.logIn();
    // Runs the login timer's handler by hand instead of waiting for it; this sends the summary
    // request that respond() answers next.
    window.LoginTimerTimer();
    f.respond(MainFormFixture::response(
        "summary", "0", "S1", "1", {},
        "<body><site><name>a</name><row><val0>Today</val0><val1>1</val1><val2>2</val2>"
        "<val3>3</val3><val4>4</val4></row></site></body>"));
    ReportTreeModel *model = window.TreeViewForm().model();
    QStringList viewItems;
    QAction *byChange = nullptr;
    // Records the whole menu in order, with "-" for a separator, and picks out the sort action by
    // object name, which does not change with its caption.
    for (QAction *item : f.control<QMenu>("View1")->actions()) {
        viewItems << (item->isSeparator() ? QStringLiteral("-") : item->text());
        if (item->objectName() == QLatin1String("SortByChangeAction"))
            byChange = item;
    }
    QCOMPARE(viewItems, (QStringList{"&Refresh", "Retry &Now", "-", "&Report Order",
                                     "Sort Sites by &Change"}));
    QCOMPARE(f.control<QAction>("Refresh1")->shortcut(), QKeySequence(Qt::Key_F5));

    byChange->trigger();
    QCOMPARE(model->siteOrder(), ReportTreeModel::SiteOrder::ByChange);
    auto *header = window.TreeViewForm().findChild<QTreeView *>()->header();
    // Emitting the header's signal stands for a click on the heading. The menu and the headings
    // set the same order in the model, so the first column must also clear the menu's check mark
    // and the trend column set it again.
    Q_EMIT header->sectionClicked(0);
    QCOMPARE(model->siteOrder(), ReportTreeModel::SiteOrder::Report);
    QVERIFY(!byChange->isChecked());
    Q_EMIT header->sectionClicked(ReportTreeModel::TrendColumn);
    QCOMPARE(model->siteOrder(), ReportTreeModel::SiteOrder::ByChange);
    QVERIFY(byChange->isChecked());
}

// The focus moves on only while the password is missing; when Enter logs in, it stays in the user
// name.
void TestKeyboard::enterInTheUserName_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<int>("requests");
    QTest::newRow("no password yet") << ""
                                     << "TxtPassword" << 0;
    QTest::newRow("both filled") << "pw"
                                 << "TxtUsername" << 1;
}

// Enter in the user name goes on to the password, or logs in when both fields hold text.
void TestKeyboard::enterInTheUserName() {
    QFETCH(QString, password);
    QFETCH(QString, focused);
    QFETCH(int, requests);
    MainFormFixture f;
    TMainForm &window = f.create();
    showActive(window);
    // Filled before the user name is typed, so that in the second row both fields hold text by the
    // time Enter is pressed.
    f.control<QLineEdit>("TxtPassword")->setText(password);
    auto *user = f.control<QLineEdit>("TxtUsername");
    user->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), user);
    QTest::keyClicks(user, QStringLiteral("demo"));

    QTest::keyClick(user, Qt::Key_Return);

    // Checked in both rows, so Enter with an empty password is also shown to send nothing.
    QCOMPARE(f.http.requests.size(), requests);
    if (requests)
        QCOMPARE(f.lastBody(), QByteArray("&vda=1&ac=demo&pw=pw&view=xml&action=login&slp=1"));
    QCOMPARE(QApplication::focusWidget()->objectName(), focused);
}

VANTIRO_TEST_CLASS(TestKeyboard)

#include "TestKeyboard.moc"
