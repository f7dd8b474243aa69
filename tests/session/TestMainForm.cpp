/*
 * Drives the main window through its real controls and checks what comes out of it: request
 * bodies, settings text, dialogs, opened pages and the quit signal. Each test builds a
 * MainFormFixture, whose recorders stand in for the network, keyring, dialogs, browser and
 * updater. Settings, stored passwords and delays have to be put into the fixture before create(),
 * because the window reads them as it is built. Keyring answers arrive later, through the event
 * loop, so those tests wait for the outstanding count to reach zero before they look at the
 * fields.
 */
#include "MainFormFixture.h"
#include "TestClass.h"
#include "UnwritablePath.h"
#include "shell/DesktopAlert.h"

#include "BuildConfig.h"
#include "service/TCommunicatorForm.h"
#include "update/AutoUpgrader.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// Qt Test runs the private slots as tests. A slot ending in _data fills a table for the slot of
// the same name without that ending, which then runs once per row; the two are tied by name alone,
// so rename them together.
class TestMainForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstStartWithoutSettingsFile();
    void autoLogin_data();
    void autoLogin();
    void slowKeyringAtStart();
    void keyringAnswerNeverOverwritesTheUser_data();
    void keyringAnswerNeverOverwritesTheUser();
    void passwordFromOlderSettingsFile();
    void loginButtonFollowsTheAccountFields();
    void enterInPasswordFieldLogsInEvenWhenButtonDisabled();
    void preferencesTakeEffectOnlyWhenSaved();
    void saveWritesLayoutAndPreferences();
    void saveFailingWriteReportsAndStops();
    void exitWhileLoggedOff();
    void exitWhileLoggedIn();
    void settingsNoticeOnceTheWindowShows();
    void alertOnlyWhenTheNumbersChanged_data();
    void alertOnlyWhenTheNumbersChanged();
    void exitWithFailingWriteAsks_data();
    void exitWithFailingWriteAsks();
    void aboutBoxOpensCompanyPage();
    void updateCommandsCheckAtOnce_data();
    void updateCommandsCheckAtOnce();
    void automaticUpdateChecksArmedOncePerRun_data();
    void automaticUpdateChecksArmedOncePerRun();
    void handOverEndsWithoutLogoutOrSave();
    void links_data();
    void links();
};

// With nothing stored, the boxes start checked, automatic login among them. No request goes out
// all the same, since there is no account to log in with, and merely starting must not create the
// settings file.
void TestMainForm::firstStartWithoutSettingsFile() {
    MainFormFixture f;
    TMainForm &w = f.create();

    QCOMPARE(f.control<QLineEdit>("TxtUsername")->text(), QString());
    QCOMPARE(f.control<QLineEdit>("TxtPassword")->text(), QString());
    for (const char *box : {"ChkAutoLogin", "ChkAutoRefresh", "ChkSummaryAlert",
                            "ChkAutoUpdateCheck", "ChkSavePassword"})
        QVERIFY2(f.control<QCheckBox>(box)->isChecked(), box);
    QVERIFY(f.http.requests.isEmpty());
    QVERIFY(!QFile::exists(f.iniPath()));
    QCOMPARE(f.statusPanel(0), QStringLiteral("Not Connected"));
    // The designed 600 x 400 with the report's trend column.
    QCOMPARE(w.size(), QSize(700, 400));
    // The designed position (301, 261), moved only as far as it takes to lie on the screen
    // (the offscreen screen is 800 x 600).
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Worked through on the 800 x 600 screen: 301 + 700 = 1001 passes the right edge, so the
    // window moves left to x = 100, and 261 + 400 = 661 passes the bottom, so it moves up.
    QVERIFY(area.contains(QRect(w.pos(), w.size())));
    QVERIFY(w.x() <= 301 && w.y() <= 261);
    // QRect::right() is left + width - 1, hence the + 1: on a screen 800 wide starting at 0,
    // right() is 799 and the window's edge has to be at 800. The first alternative covers a screen
    // wide enough to need no move.
    QVERIFY(w.x() == 301 || w.x() + w.width() == area.right() + 1);
    auto *pages = f.control<QTabWidget>("PageControl");
    QVERIFY(!pages->isTabVisible(pages->indexOf(f.control<QWidget>("TabTreeView"))));
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("TabConfigure"));
    QVERIFY(!f.control<QToolButton>("BtnRefresh")->isEnabled());
    QVERIFY(!f.control<QToolButton>("BtnLogout")->isEnabled());
}

// An empty expectedBody means that no login may be sent. The body is compared byte for byte, so
// the order of the fields and their encoding are part of what is checked.
void TestMainForm::autoLogin_data() {
    QTest::addColumn<bool>("autoLogin");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("keyringPassword");
    QTest::addColumn<QByteArray>("expectedBody");

    QTest::newRow("stored account logs in")
        << true << "demo"
        << "s3cret" << QByteArray("&vda=1&ac=demo&pw=s3cret&view=xml&action=login&slp=1");
    // Account and password are percent-encoded one by one: the blank becomes %20, & becomes %26
    // and + becomes %2B. A raw & would end the field early, and a raw + can be read as a blank by
    // the receiver of a form.
    QTest::newRow("account name with blank and ampersand")
        << true << "a b&c"
        << "p+w" << QByteArray("&vda=1&ac=a%20b%26c&pw=p%2Bw&view=xml&action=login&slp=1");
    QTest::newRow("empty stored password: no login") << true << "demo"
                                                     << "" << QByteArray();
    QTest::newRow("no stored account: no login") << true << ""
                                                 << "" << QByteArray();
    QTest::newRow("auto login off") << false << "demo"
                                    << "s3cret" << QByteArray();
}

void TestMainForm::autoLogin() {
    QFETCH(bool, autoLogin);
    QFETCH(QString, user);
    QFETCH(QString, keyringPassword);
    QFETCH(QByteArray, expectedBody);

    MainFormFixture f;
    f.settings().WriteString(QStringLiteral("Account"), QStringLiteral("Username"), user);
    f.settings().WriteBool(QStringLiteral("Settings"), QStringLiteral("autologin"), autoLogin);
    // For the empty password the keyring gets no entry at all, so that row covers an account name
    // in the settings without a password to go with it.
    if (!keyringPassword.isEmpty())
        f.credentials.passwords.insert(user, keyringPassword);
    f.create();
    // QTRY_COMPARE keeps the event loop running while it polls, which lets the keyring's answer be
    // delivered. The fields and the request are looked at only after that.
    QTRY_COMPARE(f.credentials.outstanding, 0);

    QCOMPARE(f.control<QLineEdit>("TxtUsername")->text(), user);
    QCOMPARE(f.control<QLineEdit>("TxtPassword")->text(), keyringPassword);
    QCOMPARE(f.lastBody(), expectedBody);
    if (!expectedBody.isEmpty()) {
        QCOMPARE(f.http.requests.size(), 1);
        QCOMPARE(f.statusPanel(1), QStringLiteral("Logging in..."));
    }
}

// Start-up must not block on the keyring. The answer is held back for 1500 ms, and the window has
// to be exposed with an empty password and no request before it comes; the login then follows by
// itself.
void TestMainForm::slowKeyringAtStart() {
    MainFormFixture f;
    f.settings().WriteString(QStringLiteral("Account"), QStringLiteral("Username"),
                             QStringLiteral("demo"));
    f.credentials.passwords.insert(QStringLiteral("demo"), QStringLiteral("s3cret"));
    f.credentials.answerDelayMs = 1500;
    TMainForm &w = f.create();

    // The window is built and shown while the keyring takes its time.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(f.control<QLineEdit>("TxtPassword")->text(), QString());
    QVERIFY(f.http.requests.isEmpty());
    // Shows that the question is still open at this point; otherwise the empty password above
    // would prove nothing about waiting.
    QCOMPARE(f.credentials.outstanding, 1);

    QTRY_COMPARE_WITH_TIMEOUT(f.credentials.outstanding, 0, 5000);
    QCOMPARE(f.control<QLineEdit>("TxtPassword")->text(), QStringLiteral("s3cret"));
    QCOMPARE(f.lastBody(), QByteArray("&vda=1&ac=demo&pw=s3cret&view=xml&action=login&slp=1"));
}

void TestMainForm::keyringAnswerNeverOverwritesTheUser_data() {
    QTest::addColumn<QString>("typedUser");
    QTest::addColumn<QString>("typedPassword");
    // The account is unchanged here, so a check of the account name alone would let the late
    // password replace the typed one.
    QTest::newRow("password typed meanwhile") << "demo"
                                              << "typed";
    // Here the password field is still empty, so a check for an empty field alone would put the
    // password of demo beside the account other.
    QTest::newRow("other account typed meanwhile") << "other"
                                                   << "";
}

void TestMainForm::keyringAnswerNeverOverwritesTheUser() {
    QFETCH(QString, typedUser);
    QFETCH(QString, typedPassword);
    MainFormFixture f;
    f.settings().WriteString(QStringLiteral("Account"), QStringLiteral("Username"),
                             QStringLiteral("demo"));
    f.credentials.passwords.insert(QStringLiteral("demo"), QStringLiteral("s3cret"));
    f.credentials.answerDelayMs = 200;
    f.create();

    // setText() emits textChanged but not textEdited, so the window cannot pass this test by
    // watching textEdited alone.
    f.control<QLineEdit>("TxtUsername")->setText(typedUser);
    f.control<QLineEdit>("TxtPassword")->setText(typedPassword);
    QTRY_COMPARE(f.credentials.outstanding, 0);

    QCOMPARE(f.control<QLineEdit>("TxtUsername")->text(), typedUser);
    QCOMPARE(f.control<QLineEdit>("TxtPassword")->text(), typedPassword);
    QVERIFY2(f.http.requests.isEmpty(), "no automatic login over what the user typed");
}

// When the keyring is unavailable, the password kept in the settings file is used in its place,
// and automatic login goes ahead with it.
void TestMainForm::passwordFromOlderSettingsFile() {
    MainFormFixture f;
    f.settings().WriteString(QStringLiteral("Account"), QStringLiteral("Username"),
                             QStringLiteral("demo"));
    f.settings().WriteString(QStringLiteral("Account"), QStringLiteral("Password"),
                             QStringLiteral("old"));
    f.credentials.available = false;
    f.create();
    QTRY_COMPARE(f.credentials.outstanding, 0);

    QCOMPARE(f.control<QLineEdit>("TxtPassword")->text(), QStringLiteral("old"));
    QCOMPARE(f.lastBody(), QByteArray("&vda=1&ac=demo&pw=old&view=xml&action=login&slp=1"));
}

// The button is enabled once both fields hold text: the account name alone leaves it disabled, the
// first character of the password enables it. Emptying a field afterwards leaves it enabled.
void TestMainForm::loginButtonFollowsTheAccountFields() {
    MainFormFixture f;
    f.create();
    auto *user = f.control<QLineEdit>("TxtUsername");
    auto *password = f.control<QLineEdit>("TxtPassword");
    auto *login = f.control<QPushButton>("BtnLogin");

    QTest::keyClicks(user, QStringLiteral("demo"));
    QVERIFY(!login->isEnabled());
    QTest::keyClicks(password, QStringLiteral("x"));
    QVERIFY(login->isEnabled());
    user->clear();
    QVERIFY2(login->isEnabled(), "clearing a field never disables the button");
}

// Return in the password field starts the login without going through the button's state. With no
// account typed the request still goes out, carrying an empty ac field.
void TestMainForm::enterInPasswordFieldLogsInEvenWhenButtonDisabled() {
    MainFormFixture f;
    f.create();
    auto *password = f.control<QLineEdit>("TxtPassword");
    QTest::keyClicks(password, QStringLiteral("pw"));
    QVERIFY(!f.control<QPushButton>("BtnLogin")->isEnabled());

    QTest::keyClick(password, Qt::Key_Return);

    QCOMPARE(f.http.requests.size(), 1);
    QCOMPARE(f.lastBody(), QByteArray("&vda=1&ac=&pw=pw&view=xml&action=login&slp=1"));
}

void TestMainForm::preferencesTakeEffectOnlyWhenSaved() {
    MainFormFixture f;
    TMainForm &w = f.create();
    f.control<QCheckBox>("ChkAutoRefresh")->setChecked(false);
    // AutoRefresh is the value in force, the check box only a pending choice, so unchecking the
    // box leaves it true until the preferences are saved.
    QVERIFY(w.AutoRefresh);
    // Destroys the window but keeps the fixture and its folder, so the next create() acts as a
    // second run of the program on the same settings.
    f.window.reset();

    f.create();
    QVERIFY(f.control<QCheckBox>("ChkAutoRefresh")->isChecked());
    QVERIFY(!QFile::exists(f.iniPath()));
}

void TestMainForm::saveWritesLayoutAndPreferences() {
    MainFormFixture f;
    TMainForm &w = f.create();
    // The position lies partly off the screen on purpose: it must be saved as it is, and corrected
    // only when a later window is placed.
    w.move(-40, 120);
    w.resize(700, 480);
    f.control<QCheckBox>("ChkAutoRefresh")->setChecked(false);
    f.control<QCheckBox>("ChkSummaryAlert")->setChecked(false);
    // Started by hand so that the check after the save can tell a timer that was stopped from one
    // that never ran.
    w.JvTimer().start();

    QTest::mouseClick(f.control<QPushButton>("BtnSavePreferences"), Qt::LeftButton);

    QCOMPARE(f.dialogs.boxes, (QList<DialogsRecorder::Box>{
                                  {"information", "Vantiro Viewer", "Preferences Saved."}}));
    QVERIFY(!w.JvTimer().isActive());
    const IniSettings s = f.settings();
    // The default of 0 differs from all four expected values, so a key that is absent fails the
    // comparison.
    QCOMPARE(s.ReadInteger("Layout", "mfl", 0), -40);
    QCOMPARE(s.ReadInteger("Layout", "mft", 0), 120);
    QCOMPARE(s.ReadInteger("Layout", "mfh", 0), 480);
    QCOMPARE(s.ReadInteger("Layout", "mfw", 0), 700);
    // The whole text is compared, so new keys, a changed order or other line ends show up here.
    // The test typed no account, and no Account section may appear.
    QCOMPARE(
        f.iniText(),
        QByteArray("[Layout]\nmfl=-40\nmft=120\nmfh=480\nmfw=700\n"
                   "[Settings]\nautologin=1\nautorefresh=0\nsummaryalert=0\nautoupdatecheck=1\n"
                   "desktopnotifications=0\n"));
    QVERIFY(!f.iniText().contains("Account"));

    f.window.reset();
    TMainForm &again = f.create();
    // Fitted to the screen: the window lies wholly on it.
    QCOMPARE(again.pos(), QPoint(0, 120));
    // The saved height stays as it was because 120 + 480 = 600 just fits the screen; only x had to
    // change, from -40 to 0.
    QCOMPARE(again.height(), 480);
    QVERIFY(!f.control<QCheckBox>("ChkAutoRefresh")->isChecked());
    QVERIFY(!again.AutoRefresh);
}

void TestMainForm::saveFailingWriteReportsAndStops() {
    MainFormFixture f;
    // Stores a value opposite to the one ticked below. If the save got through in spite of the
    // lock, the file's text would differ from the copy taken here.
    f.settings().WriteBool("Settings", "autorefresh", false);
    const QByteArray before = f.iniText();
    TMainForm &w = f.create();
    f.control<QCheckBox>("ChkAutoRefresh")->setChecked(true);
    // The folder is locked only after the window exists and the first settings are written. Where
    // the lock cannot be set, the test is skipped, as the write would then succeed. Declared after
    // the fixture, this object is also destroyed before it.
    const UnwritablePath readOnly(f.folder.path());
    if (!readOnly.isDone())
        QSKIP(qPrintable(readOnly.error()));

    QTest::mouseClick(f.control<QPushButton>("BtnSavePreferences"), Qt::LeftButton);

    QCOMPARE(f.dialogs.boxes, (QList<DialogsRecorder::Box>{{"error", "Vantiro Viewer",
                                                            "Unable to write to " + f.iniPath()}}));
    QVERIFY2(!w.JvTimer().isActive(), "the refresh timer is left as it was");
    QCOMPARE(f.iniText(), before);
}

// Leaving without a session sends no logout, yet still saves the settings, and does so without a
// dialog.
void TestMainForm::exitWhileLoggedOff() {
    MainFormFixture f;
    TMainForm &w = f.create();
    QSignalSpy quit(&w, &TMainForm::quitRequested);

    f.control<QAction>("Exit1")->trigger();

    QCOMPARE(quit.size(), 1);
    QVERIFY(f.http.requests.isEmpty());
    QVERIFY(f.iniText().contains("[Settings]\nautologin=1"));
    QVERIFY(f.dialogs.boxes.isEmpty());
}

void TestMainForm::exitWhileLoggedIn() {
    MainFormFixture f;
    TMainForm &w = f.create();
    w.show();
    // Sets the session directly, without a login request, so the logout is what the recorder holds
    // as its last body.
    w.CommunicatorForm().SetSession("S-1%2");
    QSignalSpy quit(&w, &TMainForm::quitRequested);

    f.control<QAction>("Exit1")->trigger();

    // The session goes into the body as it stands: the % in S-1%2 is not encoded, unlike the same
    // character in an account name or password would be.
    QCOMPARE(f.lastBody(), QByteArray("&vda=1&action=logout&vtSession=S-1%2&slp=1"));
    QCOMPARE(w.ExitMarker, QStringLiteral("exit"));
    QVERIFY(w.CommunicatorForm().SessionID().isEmpty());
    QCOMPARE(f.statusPanel(1), QStringLiteral("Logging out..."));
    // The request to quit comes although the test delivers no answer to the logout, so a silent
    // server does not hold up the exit.
    QCOMPARE(quit.size(), 1);
    QVERIFY(f.iniText().contains("[Layout]"));
}

void TestMainForm::settingsNoticeOnceTheWindowShows() {
    MainFormFixture f;
    f.settingsNotice = QStringLiteral("The settings have been copied to ~/.config.");
    TMainForm &w = f.create();
    // Gives events already queued a chance to run, so a notice posted while the window was being
    // built would be caught here.
    QTest::qWait(0);
    QVERIFY(f.dialogs.boxes.isEmpty()); // nobody would see it yet

    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_COMPARE(f.dialogs.boxes.size(), 1);
    QCOMPARE(f.dialogs.boxes.first(),
             (DialogsRecorder::Box{"information", "Vantiro Viewer", f.settingsNotice}));
    // Hiding and showing again must not bring the notice back: it belongs to the first showing,
    // not to each one.
    w.hide();
    w.show();
    QTest::qWait(0);
    QCOMPARE(f.dialogs.boxes.size(), 1);
}

void TestMainForm::alertOnlyWhenTheNumbersChanged_data() {
    QTest::addColumn<bool>("onlyOnChange");
    QTest::addColumn<QByteArray>("secondPageViews");
    QTest::addColumn<bool>("alerted");
    QTest::newRow("every report (the default)") << false << QByteArray("54") << true;
    QTest::newRow("only on change, unchanged") << true << QByteArray("54") << false;
    QTest::newRow("only on change, changed") << true << QByteArray("55") << true;
}

// "Alert only when the numbers changed": a refresh that brings the same numbers is not
// announced; the first report of a session always is.
void TestMainForm::alertOnlyWhenTheNumbersChanged() {
    QFETCH(bool, onlyOnChange);
    QFETCH(QByteArray, secondPageViews);
    QFETCH(bool, alerted);
    MainFormFixture f;
    TMainForm &w = f.create();
    f.control<QCheckBox>("ChkAlertOnlyOnChange")->setChecked(onlyOnChange);
    // The choice counts only once it is saved, so the click is needed before any report arrives.
    f.control<QPushButton>("BtnSavePreferences")->click();
    QCOMPARE(f.settings().ReadBool("Settings", "alertonlyonchange", false), onlyOnChange);
    // Builds a report for one site in which only the page views vary. Between two reports, that
    // single number decides whether they count as the same.
    auto report = [](const QByteArray &pageViews) {
        return MainFormFixture::response(
            "summary", "0", "S1", "1", {},
            "<body><site><name>a</name><row><val0>Today</val0><val1>" + pageViews +
                "</val1><val2>2</val2><val3>3</val3><val4>4</val4></row></site></body>");
    };
    f.logIn();
    // Calls the timer's handler directly instead of waiting for the timer after the login; it
    // requests the first report, which the next line answers.
    w.LoginTimerTimer();
    f.respond(report("54"));
    QVERIFY(w.desktopAlert().isShown()); // the first report of the session
    // Without closing it, the first alert would still be on show at the end and the rows expecting
    // none would fail.
    w.desktopAlert().close();

    w.BtnRefreshClick();
    f.respond(report(secondPageViews));

    // Shows that the second report was received and counted, so a missing alert comes from the
    // comparison and not from a lost answer.
    QCOMPARE(w.ReportCount, 2);
    QCOMPARE(w.desktopAlert().isShown(), alerted);
}

void TestMainForm::exitWithFailingWriteAsks_data() {
    QTest::addColumn<bool>("exitAnyway");
    QTest::newRow("the user stays") << false;
    QTest::newRow("the user exits without saving") << true;
}

// A failed save on exit turns into a question. Staying leaves the program running with no quit
// signal; leaving anyway marks it as terminating and quits once. Neither answer may leave a
// settings file behind.
void TestMainForm::exitWithFailingWriteAsks() {
    QFETCH(bool, exitAnyway);
    MainFormFixture f;
    TMainForm &w = f.create();
    QSignalSpy quit(&w, &TMainForm::quitRequested);
    const UnwritablePath readOnly(f.folder.path());
    if (!readOnly.isDone())
        QSKIP(qPrintable(readOnly.error()));
    // The answer is queued before the exit is triggered, because the question is asked and
    // answered within that call.
    f.dialogs.answers << exitAnyway;

    f.control<QAction>("Exit1")->trigger();

    QCOMPARE(quit.size(), exitAnyway ? 1 : 0);
    QCOMPARE(w.isTerminating(), exitAnyway);
    QCOMPARE(f.dialogs.boxes,
             (QList<DialogsRecorder::Box>{{"question", "Exit",
                                           "The settings could not be saved: Unable to write to " +
                                               f.iniPath() + ".\n\rExit without saving them?"}}));
    QVERIFY(!QFile::exists(f.iniPath()));
}

void TestMainForm::aboutBoxOpensCompanyPage() {
    MainFormFixture f;
    f.create();
    QString title;
    // The box is modal, so the trigger below does not return until it is closed. The timer is set
    // first and fires inside the box's own event loop, where it can read the title and press the
    // buttons.
    QTimer::singleShot(0, [&title] {
        QWidget *box = QApplication::activeModalWidget();
        QVERIFY(box);
        title = box->windowTitle();
        for (QPushButton *button : box->findChildren<QPushButton *>())
            if (button->text() == QStringLiteral("Company Info"))
                button->click();
        // OK comes last because it closes the box. The & that marks a shortcut is removed before
        // comparing, since the button's text may carry one; text() returns a copy, so the button
        // itself is unchanged.
        for (QPushButton *button : box->findChildren<QPushButton *>())
            if (button->text().remove('&') == QStringLiteral("OK"))
                button->click();
    });

    f.control<QAction>("About1")->trigger();

    QCOMPARE(title, QStringLiteral("About Vantiro Viewer"));
    QCOMPARE(f.browser.pages,
             (QList<BrowserRecorder::Page>{
                 {QString::fromUtf8(BuildConfig::WebHostUrl) + "/aboutus.php", false}}));
}

void TestMainForm::updateCommandsCheckAtOnce_data() {
    QTest::addColumn<bool>("fromTray");
    QTest::newRow("Help menu") << false;
    QTest::newRow("tray menu") << true;
}

void TestMainForm::updateCommandsCheckAtOnce() {
    QFETCH(bool, fromTray);
    MainFormFixture f;
    TMainForm &w = f.create();
    // The state before the command: start-up messages and no automatic checking. It makes the
    // change to manual messages below the work of the command.
    QCOMPARE(f.upgrader->ShowMessages, AutoUpgrader::StartUpMessages);
    QCOMPARE(f.upgrader->AutoCheckDelay, 15000);
    QVERIFY(!f.upgrader->AutoCheck());

    if (fromTray)
        w.trayIcon().UpdateSoftware1->trigger();
    else
        f.control<QAction>("Update1")->trigger();

    QCOMPARE(f.upgrader->ShowMessages, AutoUpgrader::ManualMessages);
    // Update checks have a recorder of their own. One request here and none on the session's side
    // shows that the check runs without a login.
    QCOMPARE(f.updateHttp.requests.size(), 1);
    QCOMPARE(f.updateHttp.requests.first().url,
             TCommunicatorForm::builtInBaseUrl() + "/desktop/updater.info");
    QVERIFY2(f.updateHttp.requests.first().postData.isEmpty(), "a GET");
    QVERIFY(f.http.requests.isEmpty());
}

void TestMainForm::automaticUpdateChecksArmedOncePerRun_data() {
    QTest::addColumn<bool>("preference");
    QTest::newRow("preference on") << true;
    QTest::newRow("preference off") << false;
}

// The first login after the start arms automatic checking if the preference is on, and
// UpdateCheckArmed remembers it. With the preference off, both logins leave checking off.
void TestMainForm::automaticUpdateChecksArmedOncePerRun() {
    QFETCH(bool, preference);
    MainFormFixture f;
    f.settings().WriteBool("Settings", "autoupdatecheck", preference);
    TMainForm &w = f.create();

    f.logIn("S1");
    QCOMPARE(f.upgrader->AutoCheck(), preference);
    QCOMPARE(w.UpdateCheckArmed, preference);
    // Switches checking off behind the window's back. If the second login armed it again, the
    // final check would find it on.
    f.upgrader->setAutoCheck(false);
    f.logIn("S2");

    QVERIFY2(!f.upgrader->AutoCheck(), "a later login does not switch checking on again");
}

// When the updater takes over, the window hides and asks to quit once, but skips the two steps of
// an ordinary exit: the logout request and the saving of settings.
void TestMainForm::handOverEndsWithoutLogoutOrSave() {
    MainFormFixture f;
    f.trayHost = true;
    TMainForm &w = f.create();
    w.show();
    f.logIn("S1");
    // Stops the follow-up to the login, which would otherwise ask for a report and spoil the count
    // of requests below.
    w.LoginTimer().stop();
    const QByteArray before = f.iniText();
    QSignalSpy quit(&w, &TMainForm::quitRequested);

    Q_EMIT f.upgrader->handOverStarted();

    QCOMPARE(quit.size(), 1);
    QVERIFY(!w.isVisible());
    // The one request is the login itself; a logout would make it two.
    QCOMPARE(f.http.requests.size(), 1);
    QCOMPARE(f.iniText(), before);
}

// Each row names a control, the session to set, the page expected and whether it is to open in a
// new window. An empty session stands for being logged off.
void TestMainForm::links_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("session");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("newWindow");

    const QString base = TCommunicatorForm::builtInBaseUrl();
    QTest::newRow("Vantiro logged off") << "BtnVantiro" << QByteArray() << base + "/" << true;
    // The session a&b is expected in the address unencoded, just as it was given.
    QTest::newRow("Vantiro logged in")
        << "BtnVantiro" << QByteArray("a&b") << base + "/desktop/redirect.php?vda=1&vtSession=a&b"
        << true;
    // The support page lives on the service's web host, not on the support site whose address
    // the failure messages name.
    QTest::newRow("support") << "Support1" << QByteArray()
                             << QString::fromUtf8(BuildConfig::WebHostUrl) + "/email.php" << false;
    QTest::newRow("forum") << "UserForum1" << QByteArray()
                           << QString::fromUtf8(BuildConfig::ForumUrl) + "/" << true;
}

void TestMainForm::links() {
    QFETCH(QString, command);
    QFETCH(QByteArray, session);
    QFETCH(QString, address);
    QFETCH(bool, newWindow);

    MainFormFixture f;
    TMainForm &w = f.create();
    w.CommunicatorForm().SetSession(session);
    // The table mixes tool buttons and menu actions. The name is looked up as a tool button first,
    // and a null result sends it on to the actions.
    if (auto *button = f.control<QToolButton>(command.toLatin1().constData()))
        QTest::mouseClick(button, Qt::LeftButton);
    else
        f.control<QAction>(command.toLatin1().constData())->trigger();

    // Comparing the whole list also rules out a second page opened by the same click.
    QCOMPARE(f.browser.pages, (QList<BrowserRecorder::Page>{{address, newWindow}}));
}

VANTIRO_TEST_CLASS(TestMainForm)

#include "TestMainForm.moc"
