/*
 * Starts a copy of the built viewer with an environment made from nothing and compares exit code,
 * standard output, standard error and the files left behind. Each data row gives the arguments and
 * the expected results. No service is needed, as the program ends by itself in all rows.
 */
#include "TestClass.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The real executable started where no display can be reached (a console, an SSH session, a
// service): the information switches work, and anything else ends with one clear line.
class TestStartWithoutDisplay : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void answers_data();
    void answers();
};

// "output" is the expected start of standard output, where empty means that nothing may be
// printed; "errors" is the whole of standard error.
void TestStartWithoutDisplay::answers_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QByteArray>("errors");
    const QByteArray usage = "Usage: vantiro-viewer [options]\n";
    const QByteArray noDisplay =
        "vantiro-viewer: no display to show the window on: neither DISPLAY nor WAYLAND_DISPLAY "
        "is set (start it in a desktop session, or see --help)\n";
    QTest::newRow("--help") << QStringList{"--help"} << 0 << usage << QByteArray();
    QTest::newRow("-h") << QStringList{"-h"} << 0 << usage << QByteArray();
    QTest::newRow("--version") << QStringList{"--version"} << 0
                               << QByteArray("Vantiro Viewer 0.1.1.301\n") << QByteArray();
    // The help switch counts wherever it stands, even behind a switch that would otherwise start
    // the program.
    QTest::newRow("help after a start switch")
        << QStringList{"/autorun", "-h"} << 0 << usage << QByteArray();
    QTest::newRow("no switch") << QStringList{} << 1 << QByteArray() << noDisplay;
    QTest::newRow("start hidden") << QStringList{"/autorun"} << 1 << QByteArray() << noDisplay;
}

void TestStartWithoutDisplay::answers() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, errors);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString program = folder.filePath(QStringLiteral("vantiro-viewer"));
    QVERIFY(QFile::copy(QStringLiteral(VANTIRO_VIEWER_PATH), program));
    // Deliberately not the system environment: an inherited DISPLAY, WAYLAND_DISPLAY or
    // QT_QPA_PLATFORM would let the program find a display on a developer's desktop.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    // Home and runtime directory are the test folder itself, so a file written to either shows up
    // in the final listing.
    environment.insert(QStringLiteral("HOME"), folder.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.path());
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);

    QVERIFY(process.waitForFinished(10000));

    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), status);
    const QByteArray printed = process.readAllStandardOutput();
    // Any text starts with an empty one, so the prefix alone would accept unexpected output in the
    // rows that expect none. Comparing the two isEmpty() results closes that gap.
    QVERIFY2(printed.startsWith(output) && printed.isEmpty() == output.isEmpty(), printed);
    QCOMPARE(process.readAllStandardError(), errors);
    // Nothing is left behind: no settings file, no lock.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"vantiro-viewer"});
}

VANTIRO_TEST_CLASS(TestStartWithoutDisplay)

#include "TestStartWithoutDisplay.moc"
