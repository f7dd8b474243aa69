/*
 * Runs a copy of the built viewer as a child process and checks what can be seen from outside:
 * output, exit code, requests to the service and files on disk. init makes a fresh folder for each
 * test, start points the child at that folder and at the loopback service, and startLoggedIn adds
 * a stored account and the answers of a login. The service answers from the test's own event loop.
 * Answers are therefore queued before the request they serve, and waits that depend on one use the
 * QTRY macros, which keep that loop running, instead of QProcess's blocking waits.
 */
#include "LoopbackHttpServer.h"
#include "ReportXml.h"
#include "TestClass.h"
#include "settings/IniSettings.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {
const QByteArray ViewerPath = "/desktop/viewerv0.php";
// Compared byte for byte with the last request. The "S1" in it is the session identifier that
// startLoggedIn scripts into the login answer, so the two must change together.
const QByteArray LogoutBody = "&vda=1&action=logout&vtSession=S1&slp=1";

LoopbackHttpServer::Script xmlAnswer(const ReportXml &document) {
    return LoopbackHttpServer::response("HTTP/1.1 200 OK", {"Content-Type: text/xml"},
                                        document.bytes());
}
} // namespace

// The real executable, started as a user would start it (offscreen, no tray host).
class TestProgram : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void informationSwitches_data();
    void informationSwitches();
    void secondCopyEndsAtOnce();
    void endsAsExitDoesOnSignal_data();
    void endsAsExitDoesOnSignal();
    void secondCopyRunsWhileTheFirstWaitsForItsLogout();
    void leftoversOfAnUpdateGoAtStart();

private:
    // A process of the program in the test's own folder and user session.
    std::unique_ptr<QProcess> start(const QStringList &arguments);
    // Starts the program with a stored account, and waits until it has logged in and asked for
    // its first report.
    std::unique_ptr<QProcess> startLoggedIn();
    // Stands in for the question whether a copy holds the single-instance name: empty means that
    // none does.
    QStringList runtimeFiles() const;
    IniSettings settings() const;

    // Holds the program's copy, its settings file and its runtime and temporary folders. Replacing
    // it in init deletes the previous test's folder.
    std::unique_ptr<QTemporaryDir> m_folder;
    // One server for all tests of the class, which is why init empties its list of requests.
    LoopbackHttpServer m_service;
};

// Qt Test calls this before each test function and each data row. When a check fails here, the
// test function itself is not run.
void TestProgram::init() {
    // The tests compare absolute numbers of requests, so each has to start from zero.
    m_service.requests.clear();
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    QDir(m_folder->path()).mkdir(QStringLiteral("runtime"));
    QDir(m_folder->path()).mkdir(QStringLiteral("tmp"));
    // A runtime directory has to belong to its user alone (mode 0700); Qt checks this when it
    // looks the directory up.
    QFile::setPermissions(m_folder->filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A copy beside which the program keeps its settings file.
    QVERIFY(QFile::copy(QStringLiteral(VANTIRO_VIEWER_PATH),
                        m_folder->filePath(QStringLiteral("vantiro-viewer"))));
}

// Only launches the process; the caller waits for the state it needs. A QProcess that is destroyed
// while its program runs kills it, so a test that fails early leaves no copy behind.
std::unique_ptr<QProcess> TestProgram::start(const QStringList &arguments) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                       m_folder->filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Qt takes its temporary folder from TMPDIR, so the program looks for old update folders here
    // and not in the machine's own.
    environment.insert(QStringLiteral("TMPDIR"), m_folder->filePath(QStringLiteral("tmp")));
    environment.insert(QStringLiteral("VANTIRO_BASE_URL"), m_service.url("").toString());
    // No socket is ever created at this path. Connecting to either bus fails, which keeps the
    // desktop's keyring and tray out of the test.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + m_folder->filePath(QStringLiteral("no-bus")));
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + m_folder->filePath(QStringLiteral("no-bus")));
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(m_folder->path());
    process->start(m_folder->filePath(QStringLiteral("vantiro-viewer")), arguments);
    return process;
}

void TestProgram::informationSwitches_data() {
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QByteArray>("output");
    QTest::newRow("version") << "--version" << QByteArray("Vantiro Viewer 0.1.1.301\n");
    // Only the first line of the help; the test compares the start of the output.
    QTest::newRow("help") << "--help" << QByteArray("Usage: vantiro-viewer [options]\n");
}

void TestProgram::informationSwitches() {
    QFETCH(QString, argument);
    QFETCH(QByteArray, output);
    const auto program = start({argument});

    QVERIFY(program->waitForFinished(10000));

    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
    QVERIFY2(program->readAllStandardOutput().startsWith(output), qPrintable(argument));
    // Asking for information must not create the settings file.
    QVERIFY(!QFile::exists(m_folder->filePath(QStringLiteral("vantiro.ini"))));
}

void TestProgram::secondCopyEndsAtOnce() {
    const auto first = start({});
    QVERIFY(first->waitForStarted());
    // The first copy holds the lock once its single-instance server listens.
    QTRY_VERIFY_WITH_TIMEOUT(!QDir(m_folder->filePath(QStringLiteral("runtime")))
                                  .entryList(QDir::Files | QDir::System)
                                  .isEmpty(),
                             10000);

    // The first copy has to hold the name by now. Started earlier, the two would race for it and
    // either could be the one that ends.
    const auto second = start({QStringLiteral("/minimized")});
    QVERIFY(second->waitForFinished(10000));

    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(first->state(), QProcess::Running);
    // Neither copy has a stored account, so none may have contacted the service.
    QVERIFY(m_service.requests.isEmpty());
    first->terminate();
    QVERIFY(first->waitForFinished(10000));
}

// Opens the file anew at each call, so that a check made after the program has ended does not rest
// on an object created before.
IniSettings TestProgram::settings() const {
    IniSettings settings;
    settings.setIniFile(m_folder->filePath(QStringLiteral("vantiro.ini")));
    return settings;
}

// QDir::Files alone leaves out sockets; QDir::System adds them, and the single-instance server's
// socket has to be counted.
QStringList TestProgram::runtimeFiles() const {
    return QDir(m_folder->filePath(QStringLiteral("runtime")))
        .entryList(QDir::Files | QDir::System);
}

// Returns with two requests received and their answers used up: the login and the first report. A
// caller that expects a logout scripts the third answer itself. Failures do not stop the caller,
// which has to check QTest::currentTestFailed() afterwards.
std::unique_ptr<QProcess> TestProgram::startLoggedIn() {
    // Without a keyring, the password of an older settings file is used.
    IniSettings stored = settings();
    stored.WriteString(QStringLiteral("Account"), QStringLiteral("Username"),
                       QStringLiteral("demo"));
    stored.WriteString(QStringLiteral("Account"), QStringLiteral("Password"), QStringLiteral("pw"));
    // Both answers are queued before the program starts, in the order in which it asks for them.
    m_service.scriptNext(
        ViewerPath,
        xmlAnswer(ReportXml().field("action", "login").field("eid", "0").field("sessionid", "S1")));
    m_service.scriptNext(ViewerPath, xmlAnswer(ReportXml()
                                                   .field("action", "summary")
                                                   .field("eid", "0")
                                                   .field("sessionid", "S1")
                                                   .field("sites", "0")));
    auto program = start({});
    // The check macros return without a value when they fail, which this function cannot do since
    // it returns a pointer. Inside a lambda they leave only the lambda, and the failure stays
    // recorded.
    [&] {
        QVERIFY(program->waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(m_service.requests.size(), 2, 20000);
    }();
    return program;
}

void TestProgram::endsAsExitDoesOnSignal_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void TestProgram::endsAsExitDoesOnSignal() {
    QFETCH(int, signalNumber);
    const auto program = startLoggedIn();
    QVERIFY(!QTest::currentTestFailed());
    // The key is absent before the signal, so a value found afterwards was written during the
    // ending and not at the start.
    QCOMPARE(settings().ReadInteger(QStringLiteral("Layout"), QStringLiteral("mfl"), -1), -1);
    m_service.scriptNext(ViewerPath,
                         xmlAnswer(ReportXml().field("action", "logout").field("eid", "0")));

    // A result of 0 means only that the signal was sent; the ending is waited for below.
    QCOMPARE(::kill(pid_t(program->processId()), signalNumber), 0);

    // The service answers from this loop: waiting without it would hold the logout up.
    QTRY_COMPARE_WITH_TIMEOUT(program->state(), QProcess::NotRunning, 20000);
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
    // Login, first report and logout: the signal leads to exactly one further request.
    QCOMPARE(m_service.requests.size(), 3);
    QCOMPARE(LoopbackHttpServer::body(m_service.requests.last()), LogoutBody);
    // What Save writes: the window's place (fitted to the screen) and the preferences.
    QVERIFY(settings().ReadInteger(QStringLiteral("Layout"), QStringLiteral("mfl"), -1) >= 0);
    QVERIFY(settings().ReadInteger(QStringLiteral("Layout"), QStringLiteral("mft"), -1) >= 0);
    // The default is false, so true can only come from the file.
    QVERIFY(settings().ReadBool(QStringLiteral("Settings"), QStringLiteral("autorefresh"), false));
    QVERIFY(runtimeFiles().isEmpty());
}

// The first copy must give up the single-instance name before its logout is answered; otherwise a
// user who restarts the program at once would find the new copy ending itself.
void TestProgram::secondCopyRunsWhileTheFirstWaitsForItsLogout() {
    const auto first = startLoggedIn();
    QVERIFY(!QTest::currentTestFailed());
    // The service takes the logout and says nothing: the first copy waits for it.
    m_service.scriptNext(ViewerPath, LoopbackHttpServer::Script{{}, false});
    first->terminate();
    // The third request is the logout: from here on the first copy is waiting for its answer.
    QTRY_COMPARE_WITH_TIMEOUT(m_service.requests.size(), 3, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(runtimeFiles().isEmpty(), 20000);
    // Shows that the name became free while the process was still there, not because it had ended.
    QCOMPARE(first->state(), QProcess::Running);

    const auto second = start({});
    QVERIFY(second->waitForStarted());
    // The second copy holds the name now, and stays.
    QTRY_VERIFY_WITH_TIMEOUT(runtimeFiles().size() == 2, 20000);
    // No answer ever comes, so the first copy has to give up waiting by itself, and still end with
    // code 0.
    QTRY_COMPARE_WITH_TIMEOUT(first->state(), QProcess::NotRunning, 20000);
    QCOMPARE(first->exitCode(), 0);
    QCOMPARE(second->state(), QProcess::Running);
    // The lock file's name is not fixed here, only its ending. Without such a file the path would
    // be the folder, which cannot be opened, and the next check fails.
    QFile lock(m_folder->filePath(QStringLiteral("runtime/")) +
               runtimeFiles().filter(QStringLiteral(".lock")).value(0));
    QVERIFY(lock.open(QIODevice::ReadOnly));
    // The first line of the lock file is the process id of its holder. This proves that the second
    // copy owns the name and that the file is not a remnant of the first.
    QCOMPARE(lock.readLine().trimmed(), QByteArray::number(second->processId()));
    second->terminate();
    QTRY_COMPARE_WITH_TIMEOUT(second->state(), QProcess::NotRunning, 20000);
    QCOMPARE(second->exitCode(), 0);
}

// A download or a hand-over that was killed left its files beside the program and the helper's
// folder in the temporary folder: the next start removes them, and nothing else.
void TestProgram::leftoversOfAnUpdateGoAtStart() {
    const QDir folder(m_folder->path());
    // The last name belongs to a file other than the program, since an update may bring several
    // files.
    const QStringList leftovers{"vantiro-viewer.uTMP", "vantiro-viewer.uBAK", "notes.txt.uTMP"};
    for (const QString &name : leftovers) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("part of a download") > 0);
    }
    // Shares its name with a leftover apart from the ending, so a removal that matched too loosely
    // would take it too.
    QFile other(folder.filePath(QStringLiteral("notes.txt")));
    QVERIFY(other.open(QIODevice::WriteOnly) && other.write("notes") > 0);
    other.close();
    QVERIFY(folder.mkpath(QStringLiteral("tmp/vantiro-update-a1B2c3")));

    const auto program = start({});
    QVERIFY(program->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(folder.filePath(QStringLiteral("vantiro-viewer.uTMP"))),
                             10000);
    // Sorted by name to match the list. QDir::Files leaves out the runtime and tmp folders; an
    // exact match also means that no settings file has been written yet.
    QCOMPARE(folder.entryList(QDir::Files, QDir::Name),
             (QStringList{"notes.txt", "vantiro-viewer"}));
    QVERIFY(!folder.exists(QStringLiteral("tmp/vantiro-update-a1B2c3")));
    program->terminate();
    QVERIFY(program->waitForFinished(10000));
}

VANTIRO_TEST_CLASS(TestProgram)

#include "TestProgram.moc"
