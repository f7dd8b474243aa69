/*
 * Checks how the main window goes to the tray and comes back, and how the tray's menu keeps in
 * step with it. Each test makes its own fixture, whose trayHost flag says whether there is a tray
 * to hide in; it has to be set before create() builds the window. The tests then act as the user
 * would, by closing, minimising, clicking the icon or choosing a menu item, and compare
 * isVisible(), InTray() and the menu. Two tests also follow the requests sent while the window is
 * hidden.
 */
#include "MainFormFixture.h"
#include "TestClass.h"

#include "service/TCommunicatorForm.h"
#include "shell/DesktopAlert.h"
#include "shell/ProgressWindow.h"
#include "shell/TrayIcon.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

using Reason = QSystemTrayIcon::ActivationReason;
// Makes the list of clicks known to Qt's type system, which the table column in
// clicksOnTheIcon_data() and its QFETCH depend on.
Q_DECLARE_METATYPE(QList<QSystemTrayIcon::ActivationReason>)

class TestTray : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void closeHidesToTray();
    void closeWithoutTrayHostMinimises();
    void minimiseHidesToTray();
    void menuItemsFollowTheWindow();
    void menuIsBroughtUpToDateWhenItOpens();
    void clicksOnTheIcon_data();
    void clicksOnTheIcon();
    void startHiddenStillLogsIn();
    void alertClickRestoresFromTray();
    void exitWhileLoggedInGoesToTray();
};

namespace {
// Finds the item by object name, so the lookup does not depend on the caption. The name has to
// exist in the menu, as callers use the pointer at once.
QAction *trayItem(TMainForm &w, const char *name) {
    return w.trayIcon().TrayMenu()->findChild<QAction *>(QString::fromLatin1(name));
}

// Together with restoreIsDefault() this describes the menu's two states: one of Hide and Restore
// is enabled, and that one is the default action. The two can't both be true.
bool hideIsDefault(TMainForm &w) {
    return trayItem(w, "Minimize1")->isEnabled() && !trayItem(w, "Maximize1")->isEnabled() &&
           w.trayIcon().TrayMenu()->defaultAction() == trayItem(w, "Minimize1");
}

bool restoreIsDefault(TMainForm &w) {
    return !trayItem(w, "Minimize1")->isEnabled() && trayItem(w, "Maximize1")->isEnabled() &&
           w.trayIcon().TrayMenu()->defaultAction() == trayItem(w, "Maximize1");
}
} // namespace

void TestTray::closeHidesToTray() {
    MainFormFixture f;
    f.trayHost = true;
    TMainForm &w = f.create();
    w.show();
    QSignalSpy quit(&w, &TMainForm::quitRequested);

    // close() returns false when the window refuses the close event, which is how it stays alive
    // in the tray.
    QVERIFY(!w.close());

    QVERIFY(!w.isVisible());
    QVERIFY(w.InTray());
    QVERIFY(restoreIsDefault(w));
    QCOMPARE(quit.size(), 0);
    // Going to the tray is not an exit, so no settings file is written for it.
    QVERIFY(!QFile::exists(f.iniPath()));
}

// Without a tray the same close has to end in a minimised window, which the task bar can bring
// back.
void TestTray::closeWithoutTrayHostMinimises() {
    MainFormFixture f;
    TMainForm &w = f.create();
    w.show();

    QVERIFY(!w.close());

    QVERIFY2(w.isVisible(), "a window nobody could bring back is never hidden");
    QVERIFY(w.isMinimized());
    QVERIFY(!w.InTray());
}

void TestTray::minimiseHidesToTray() {
    MainFormFixture f;
    f.trayHost = true;
    TMainForm &w = f.create();
    w.show();

    w.showMinimized();

    // Polled, since the move to the tray may need further events after showMinimized() returns.
    QTRY_VERIFY(w.InTray());
    QVERIFY(!w.isVisible());
    // The minimised state must be cleared as well, or the window would still count as minimised
    // when it is shown again.
    QVERIFY(!w.isMinimized());
}

void TestTray::menuItemsFollowTheWindow() {
    MainFormFixture f;
    f.trayHost = true;
    TMainForm &w = f.create();
    // A position of its own lets the check after Restore tell that the window returned to where it
    // was.
    w.move(320, 270);
    w.show();
    QVERIFY(hideIsDefault(w));
    QCOMPARE(trayItem(w, "Maximize1")->text(), QStringLiteral("Restore"));
    QCOMPARE(trayItem(w, "Minimize1")->text(), QStringLiteral("Hide"));

    trayItem(w, "Minimize1")->trigger();
    QVERIFY(!w.isVisible());
    QVERIFY(restoreIsDefault(w));

    trayItem(w, "Maximize1")->trigger();
    QVERIFY(w.isVisible());
    QVERIFY(!w.InTray());
    QVERIFY(hideIsDefault(w));
    QCOMPARE(w.pos(), QPoint(320, 270));

    // Hidden items are left out and separators written as "-", so the list is what the user sees,
    // in order.
    QStringList captions;
    for (QAction *item : w.trayIcon().TrayMenu()->actions())
        if (item->isVisible())
            captions << (item->isSeparator() ? QStringLiteral("-") : item->text());
    QCOMPARE(captions,
             (QStringList{"Logged off", "-", "Refresh", "Online Support...", "User Forum...",
                          "Update Software...", "-", "Restore", "Hide", "-", "Exit"}));
    // The first item merely shows the state and can't be chosen; Refresh is disabled because
    // nobody is logged in.
    QVERIFY(!trayItem(w, "StatusLine")->isEnabled());
    QVERIFY(!trayItem(w, "Refresh")->isEnabled());
    QCOMPARE(w.trayIcon().icon()->toolTip(), QStringLiteral("Vantiro Viewer\nLogged off"));
}

void TestTray::menuIsBroughtUpToDateWhenItOpens() {
    MainFormFixture f;
    f.trayHost = true;
    TMainForm &w = f.create();
    w.show();
    // Puts the items out of step with the visible window on purpose. Opening the menu has to
    // correct them, which the signal below stands for.
    w.trayIcon().updateWindowItems(false);

    Q_EMIT w.trayIcon().TrayMenu()->aboutToShow();

    QVERIFY(hideIsDefault(w));
}

void TestTray::clicksOnTheIcon_data() {
    QTest::addColumn<bool>("shownBefore");
    QTest::addColumn<QList<Reason>>("clicks");
    QTest::addColumn<bool>("shownAfter");

    const QList<Reason> single{Reason::Trigger};
    // A double click arrives as a plain click followed by the double one. On a hidden window the
    // first restores it and the second must not hide it again; on a shown window the first changes
    // nothing and the second hides it.
    const QList<Reason> doubleClick{Reason::Trigger, Reason::DoubleClick};
    QTest::newRow("click restores hidden") << false << single << true;
    QTest::newRow("click leaves shown") << true << single << true;
    QTest::newRow("double click hides shown") << true << doubleClick << false;
    QTest::newRow("double click leaves restored") << false << doubleClick << true;
    QTest::newRow("right click changes nothing")
        << false << QList<Reason>{Reason::Context} << false;
}

void TestTray::clicksOnTheIcon() {
    QFETCH(bool, shownBefore);
    QFETCH(QList<Reason>, clicks);
    QFETCH(bool, shownAfter);
    MainFormFixture f;
    f.trayHost = true;
    TMainForm &w = f.create();
    w.show();
    if (!shownBefore)
        w.MinimizeToTray();

    for (Reason reason : clicks)
        w.trayIcon().handleActivation(reason);

    QCOMPARE(w.isVisible(), shownAfter);
    QCOMPARE(w.InTray(), !shownAfter);
}

void TestTray::startHiddenStillLogsIn() {
    MainFormFixture f;
    f.trayHost = true;
    // The account and its password are in place before create(), as the login starts without any
    // further action by the test.
    f.settings().WriteString("Account", "Username", "demo");
    f.credentials.passwords.insert("demo", "pw");
    TMainForm &w = f.create(true);
    // The password is fetched asynchronously, so the login request is looked at when no fetch is
    // outstanding.
    QTRY_COMPARE(f.credentials.outstanding, 0);

    QVERIFY(w.InTray());
    QVERIFY(!w.isVisible());
    QCOMPARE(f.lastBody(), QByteArray("&vda=1&ac=demo&pw=pw&view=xml&action=login&slp=1"));
    f.respond(MainFormFixture::response("login", "0", "S1"));
    w.LoginTimerTimer();
    QVERIFY2(!w.ProgressDialog().isShown(), "no progress window while in the tray");
    // The status bar still follows the download, although no progress window is shown.
    QCOMPARE(f.statusPanel(1), QStringLiteral("Downloading General Summary..."));
}

void TestTray::alertClickRestoresFromTray() {
    MainFormFixture f;
    f.trayHost = true;
    // Starts the window in the tray; the alert's handler is then called directly, without an alert
    // on the screen.
    TMainForm &w = f.create(true);

    w.DesktopAlertMessageClick();

    QVERIFY(w.isVisible());
    QVERIFY(!w.InTray());
}

// Exit with an open session first logs out. The main window disappears at once, while the progress
// window stays up and the logout request carries the session's id.
void TestTray::exitWhileLoggedInGoesToTray() {
    MainFormFixture f;
    f.trayHost = true;
    TMainForm &w = f.create();
    w.show();
    f.logIn("S1");

    f.control<QAction>("Exit1")->trigger();

    QVERIFY(!w.isVisible());
    QVERIFY(w.InTray());
    QVERIFY(w.ProgressDialog().isShown());
    QCOMPARE(w.ProgressDialog().text(), QStringLiteral("Logging out..."));
    QCOMPARE(f.lastBody(), QByteArray("&vda=1&action=logout&vtSession=S1&slp=1"));
}

VANTIRO_TEST_CLASS(TestTray)

#include "TestTray.moc"
