#include "shell/StartSwitches.h"

#include <QTest>

Q_DECLARE_METATYPE(StartSwitches::Action)

// The command line: what each switch asks for, and the help and version texts.
class TestStartSwitches : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void actions_data();
    void actions();
    void texts();
};

void TestStartSwitches::actions_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<StartSwitches::Action>("action");
    QTest::addColumn<bool>("hidden");
    using A = StartSwitches::Action;
    QTest::newRow("none") << QStringList{} << A::Run << false;
    QTest::newRow("/autorun") << QStringList{"/autorun"} << A::Run << true;
    QTest::newRow("/AutoRun") << QStringList{"/AutoRun"} << A::Run << true;
    QTest::newRow("/minimized") << QStringList{"/minimized"} << A::Run << true;
    QTest::newRow("/MINIMIZED") << QStringList{"/MINIMIZED"} << A::Run << true;
    QTest::newRow("--autorun") << QStringList{"--autorun"} << A::Run << true;
    QTest::newRow("--minimized") << QStringList{"--minimized"} << A::Run << true;
    QTest::newRow("after an update") << QStringList{"+", "/afterupgrade0"} << A::Run << false;
    QTest::newRow("after an update, hidden")
        << QStringList{"/afterupgrade1", "/autorun"} << A::Run << true;
    QTest::newRow("unknown arguments")
        << QStringList{"--bogus", "/x", "-q", "file.txt"} << A::Run << false;
    QTest::newRow("autorun as a part of a word") << QStringList{"/autorunx"} << A::Run << false;
    QTest::newRow("--help") << QStringList{"--help"} << A::ShowHelp << false;
    QTest::newRow("--version") << QStringList{"--version"} << A::ShowVersion << false;
    QTest::newRow("first of help and version")
        << QStringList{"--version", "--help"} << A::ShowVersion << false;
}

void TestStartSwitches::actions() {
    QFETCH(QStringList, arguments);
    QFETCH(StartSwitches::Action, action);
    QFETCH(bool, hidden);
    const StartSwitches switches(QStringList{QStringLiteral("/usr/bin/vantiro-viewer")} +
                                 arguments);
    QCOMPARE(switches.action(), action);
    QCOMPARE(switches.startHidden(), hidden);
}

void TestStartSwitches::texts() {
    QCOMPARE(StartSwitches::versionText(),
             QStringLiteral("Vantiro Viewer ") + QStringLiteral(VANTIRO_PROJECT_VERSION));
    const QString usage = StartSwitches::usageText();
    for (const char *option : {"--autorun", "/autorun", "--minimized", "--help", "--version"})
        QVERIFY2(usage.contains(QLatin1String(option)), option);
}

int runTestStartSwitches(int argc, char **argv) {
    TestStartSwitches test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestStartSwitches.moc"
