/*
 * Builds StartSwitches from made-up command lines and compares its answers with tables of expected
 * values. Qt Test runs a _data slot first and then calls the slot of the same name once per row,
 * which reads its row with QFETCH. Each row makes its own parser object, so rows do not affect one
 * another. Display rows bring their own environment, so the result does not depend on the session
 * the tests run in.
 */
#include "TestClass.h"

#include "shell/StartSwitches.h"

#include <QProcessEnvironment>
#include <QTest>

// Test table cells travel as QVariant, so the enum has to be a known metatype for addColumn and
// QFETCH to carry it.
Q_DECLARE_METATYPE(StartSwitches::Action)

// The command line: what each switch asks for, and the help and version texts.
class TestStartSwitches : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void actions_data();
    void actions();
    void status_data();
    void status();
    void texts();
    void seeADisplay_data();
    void seeADisplay();
};

void TestStartSwitches::actions_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<StartSwitches::Action>("action");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<bool>("show");
    using A = StartSwitches::Action;
    QTest::newRow("none") << QStringList{} << A::Run << false << false;
    QTest::newRow("/autorun") << QStringList{"/autorun"} << A::Run << true << false;
    QTest::newRow("/AutoRun") << QStringList{"/AutoRun"} << A::Run << true << false;
    QTest::newRow("/minimized") << QStringList{"/minimized"} << A::Run << true << false;
    QTest::newRow("/MINIMIZED") << QStringList{"/MINIMIZED"} << A::Run << true << false;
    QTest::newRow("--autorun") << QStringList{"--autorun"} << A::Run << true << false;
    QTest::newRow("--minimized") << QStringList{"--minimized"} << A::Run << true << false;
    QTest::newRow("after an update")
        << QStringList{"+", "/afterupgrade0"} << A::Run << false << false;
    QTest::newRow("after an update, hidden")
        << QStringList{"/afterupgrade1", "/autorun"} << A::Run << true << false;
    QTest::newRow("unknown arguments")
        << QStringList{"--bogus", "/x", "-q", "file.txt"} << A::Run << false << false;
    // A switch has to match as a whole word; a prefix test would take /autorunx for /autorun and
    // hide the window.
    QTest::newRow("autorun as a part of a word")
        << QStringList{"/autorunx"} << A::Run << false << false;
    QTest::newRow("--show") << QStringList{"--show"} << A::Run << false << true;
    // The two flags do not add up: --show cancels the hidden start that /autorun asks for, so
    // startHidden() is false although /autorun comes first.
    QTest::newRow("--show wins over /autorun")
        << QStringList{"/autorun", "--show"} << A::Run << false << true;
    QTest::newRow("--SHOW") << QStringList{"--SHOW"} << A::Run << false << true;
    QTest::newRow("--help") << QStringList{"--help"} << A::ShowHelp << false << false;
    QTest::newRow("-h") << QStringList{"-h"} << A::ShowHelp << false << false;
    // Letter case is ignored for the long switches above but not for the short one: -h asks for
    // help, while -H just lets the program run.
    QTest::newRow("-H is not help") << QStringList{"-H"} << A::Run << false << false;
    QTest::newRow("--version") << QStringList{"--version"} << A::ShowVersion << false << false;
    // The earlier switch decides, so a fixed priority of help over version would fail here.
    QTest::newRow("first of help and version")
        << QStringList{"--version", "--help"} << A::ShowVersion << false << false;
}

void TestStartSwitches::actions() {
    QFETCH(QStringList, arguments);
    QFETCH(StartSwitches::Action, action);
    QFETCH(bool, hidden);
    QFETCH(bool, show);
    const StartSwitches switches(QStringList{QStringLiteral("/usr/bin/vantiro-viewer")} +
                                 arguments);
    QCOMPARE(switches.action(), action);
    QCOMPARE(switches.startHidden(), hidden);
    QCOMPARE(switches.showWindow(), show);
}

void TestStartSwitches::status_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<StartSwitches::Action>("action");
    QTest::addColumn<bool>("json");
    using A = StartSwitches::Action;
    QTest::newRow("--status") << QStringList{"--status"} << A::ShowStatus << false;
    QTest::newRow("--status --json") << QStringList{"--status", "--json"} << A::ShowStatus << true;
    QTest::newRow("--JSON first") << QStringList{"--JSON", "--Status"} << A::ShowStatus << true;
    // statusAsJson() reports the switch by itself: it is true here while the action is Run, so it
    // tells the form of a status, not that one was asked for.
    QTest::newRow("--json alone runs") << QStringList{"--json"} << A::Run << true;
    QTest::newRow("help before status")
        << QStringList{"--help", "--status"} << A::ShowHelp << false;
    QTest::newRow("status before version")
        << QStringList{"--status", "--version"} << A::ShowStatus << false;
}

void TestStartSwitches::status() {
    QFETCH(QStringList, arguments);
    QFETCH(StartSwitches::Action, action);
    QFETCH(bool, json);
    const StartSwitches switches(QStringList{QStringLiteral("vantiro-viewer")} + arguments);
    QCOMPARE(switches.action(), action);
    QCOMPARE(switches.statusAsJson(), json);
    // The running copy is asked also where no display can be reached.
    if (action == StartSwitches::Action::ShowStatus)
        QCOMPARE(switches.answerBeforeGui(QProcessEnvironment()), std::nullopt);
}

void TestStartSwitches::texts() {
    QCOMPARE(StartSwitches::versionText(),
             QStringLiteral("Vantiro Viewer ") + QStringLiteral(VANTIRO_PROJECT_VERSION));
    const QString usage = StartSwitches::usageText();
    // The option doubles as the failure message, so a failed check names what the usage text
    // lacks. /autorun needs its own entry because --autorun does not contain it.
    for (const char *option : {"--autorun", "/autorun", "--minimized", "--show", "--status",
                               "--json", "--help", "--version"})
        QVERIFY2(usage.contains(QLatin1String(option)), option);
}

void TestStartSwitches::seeADisplay_data() {
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("display");
    QTest::newRow("nothing") << QStringList{} << QStringList{} << false;
    // A variable that is set but empty counts as no display, so testing for its presence alone
    // would not do.
    QTest::newRow("empty values") << QStringList{"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="}
                                  << QStringList{} << false;
    QTest::newRow("unrelated variables")
        << QStringList{"HOME=/root", "XDG_SESSION_TYPE=x11"} << QStringList{} << false;
    QTest::newRow("X11") << QStringList{"DISPLAY=:0"} << QStringList{} << true;
    QTest::newRow("Wayland") << QStringList{"WAYLAND_DISPLAY=wayland-0"} << QStringList{} << true;
    // A platform chosen by hand is enough without DISPLAY or WAYLAND_DISPLAY, through this
    // variable or through the argument in the rows below.
    QTest::newRow("platform forced")
        << QStringList{"QT_QPA_PLATFORM=offscreen"} << QStringList{} << true;
    QTest::newRow("-platform") << QStringList{} << QStringList{"-platform", "offscreen"} << true;
    QTest::newRow("--platform") << QStringList{} << QStringList{"--platform", "offscreen"} << true;
}

void TestStartSwitches::seeADisplay() {
    QFETCH(QStringList, environment);
    QFETCH(QStringList, arguments);
    QFETCH(bool, display);
    QProcessEnvironment variables;
    // Splits at the first = sign: "DISPLAY=:0" gives the name DISPLAY and the value ":0", and
    // "DISPLAY=" inserts the name with an empty value. Further = signs would stay in the value.
    for (const QString &entry : environment)
        variables.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
    const StartSwitches switches(QStringList{QStringLiteral("vantiro-viewer")} + arguments);

    QCOMPARE(switches.hasDisplay(variables), display);
}

VANTIRO_TEST_CLASS(TestStartSwitches)

#include "TestStartSwitches.moc"
