/*
 * Starts the devserver binary with different switches and checks its HTTP replies, exit codes,
 * standard error and log file. initTestCase has to run first: it builds a folder tree in m_dir and
 * starts the one server that updateFolder shares. The tests for a forced status, cut bodies,
 * delay, log and signals start servers of their own, so a fault switched on in one cannot reach
 * another. Usage and refused command lines run the binary through a plain QProcess, as those
 * processes end by themselves.
 */
#include "DevServerProcess.h"
#include "TestClass.h"
#include "ViewerRequests.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

// The real vantiro-devserver process and its command line: the update folder it publishes,
// the switches that make faults for the tests (status, cut bodies, delay), its log, its usage
// and refusals, and its stop on a signal.
class TestServerSwitches : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    // Qt Test pairs slots by name: updateFolder_data fills the table, then updateFolder runs once
    // for each row. Renaming one of a pair without the other breaks the link.
    void updateFolder_data();
    void updateFolder();
    void statusSwitch_data();
    void statusSwitch();
    void cutBodies();
    void delaySwitch();
    void logHoldsNoSecrets();
    void helpPrintsUsage();
    void badCommandLines_data();
    void badCommandLines();
    void stopsCleanly_data();
    void stopsCleanly();

private:
    // Members are destroyed in reverse order, so m_updateServer goes before the folder it
    // publishes is removed. Keep this one declared first.
    QTemporaryDir m_dir;
    QString m_updateDir;
    std::unique_ptr<DevServerProcess> m_updateServer;
};

// If a check fails here, Qt Test runs none of the tests, so they can rely on the files and on
// m_updateServer.
void TestServerSwitches::initTestCase() {
    QVERIFY(m_dir.isValid());
    // mkpath creates update and its child sub in one call, before files are written into either.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("update/sub")));
    m_updateDir = m_dir.filePath(QStringLiteral("update"));
    // Lies one level above the update folder, where "/desktop/../secret.txt" would lead if paths
    // were simply joined. updateFolder searches the replies for this text.
    writeFile(m_dir, QStringLiteral("secret.txt"), "outside the update folder\n");
    writeFile(m_dir, QStringLiteral("update/updater.info"),
              "#version=0.1.05020101.1\r\n#url=http://127.0.0.1/desktop/vantiroda.exe\r\n");
    // The length 7 is needed because of the zero byte: without it the array would end after "MZ".
    // Repeated 300 times this gives 2100 bytes, with line ends and a non-ASCII byte that a text
    // conversion would damage.
    writeFile(m_dir, QStringLiteral("update/vantiroda.exe"),
              QByteArray("MZ\x00\x01\xFF\r\n", 7).repeated(300));
    writeFile(m_dir, QStringLiteral("update/vantiroda.exe.minisig"), "untrusted comment: test\n");
    writeFile(m_dir, QStringLiteral("update/sub/inner.txt"), "inner\n");
    // The link lies in the update folder but its target does not, so a check of the requested name
    // alone would let it through.
    QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("secret.txt")),
                        m_dir.filePath(QStringLiteral("update/link.info"))));
    m_updateServer = std::make_unique<DevServerProcess>(QStringList{"--update-dir", m_updateDir});
    QVERIFY2(m_updateServer->start(), qPrintable(m_updateServer->errorText()));
}

void TestServerSwitches::updateFolder_data() {
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("file"); // under the update folder; empty: not served

    QTest::newRow("update information")
        << QByteArray("/desktop/updater.info") << 200 << "updater.info";
    QTest::newRow("listed file, binary")
        << QByteArray("/desktop/vantiroda.exe") << 200 << "vantiroda.exe";
    QTest::newRow("signature") << QByteArray("/desktop/vantiroda.exe.minisig") << 200
                               << "vantiroda.exe.minisig";
    // The one refused name in /desktop/ that does not exist at all; the sub-folder and link rows
    // below ask for entries that initTestCase did create, so their 404 is a refusal.
    QTest::newRow("missing file") << QByteArray("/desktop/nothing.exe") << 404 << "";
    QTest::newRow("dot-dot segment") << QByteArray("/desktop/../secret.txt") << 404 << "";
    // Decodes to "../secret.txt". A check for slashes made before decoding would miss it.
    QTest::newRow("encoded slash") << QByteArray("/desktop/..%2Fsecret.txt") << 404 << "";
    QTest::newRow("encoded dots") << QByteArray("/desktop/%2E%2E") << 404 << "";
    QTest::newRow("sub-folder") << QByteArray("/desktop/sub") << 404 << "";
    QTest::newRow("file in a sub-folder") << QByteArray("/desktop/sub/inner.txt") << 404 << "";
    QTest::newRow("symbolic link out of the folder")
        << QByteArray("/desktop/link.info") << 404 << "";
    // The same file gets 200 under /desktop/, so the prefix decides here.
    QTest::newRow("outside /desktop/") << QByteArray("/updater.info") << 404 << "";
}

void TestServerSwitches::updateFolder() {
    QFETCH(QByteArray, target);
    QFETCH(int, status);
    QFETCH(QString, file);

    const HttpReply reply = HttpExchange::send(m_updateServer->port(), "GET", target);
    QCOMPARE(reply.status, status);
    // Without a content coding the body can be compared with the file byte for byte.
    QVERIFY(reply.header("Content-Encoding").isNull());
    // Stands before the early return so that the refused rows are checked too: a 404 must not
    // carry the secret text in its body.
    QVERIFY(!reply.body.contains("outside the update folder"));
    if (file.isEmpty())
        return;
    // Opened without QIODevice::Text, so the \r\n pairs are compared as they stand.
    QFile expected(QDir(m_updateDir).filePath(file));
    QVERIFY(expected.open(QIODevice::ReadOnly));
    QCOMPARE(reply.body, expected.readAll());
    QCOMPARE(reply.header("Content-Length"), QByteArray::number(reply.body.size()));
}

void TestServerSwitches::statusSwitch_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("hasBody");

    QTest::newRow("404") << 404 << true;
    QTest::newRow("500") << 500 << true;
    QTest::newRow("206") << 206 << true;
    // HTTP allows no body with 204, so this row expects the usual content to be missing.
    QTest::newRow("204") << 204 << false;
}

void TestServerSwitches::statusSwitch() {
    QFETCH(int, status);
    QFETCH(bool, hasBody);

    DevServerProcess server({"--status", QString::number(status), "--update-dir", m_updateDir});
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    const HttpReply login = HttpExchange::post(server.port(), loginBody("demo", "demo"));
    QCOMPARE(login.status, status);
    // The switch replaces the status but keeps the content: with 404 or 500 the login still brings
    // its XML, and with 204 it brings none.
    QCOMPARE(login.body.startsWith(xmlDeclaration), hasBody);
    // The forced status covers file downloads as well. "#version=" is how the updater.info from
    // initTestCase begins.
    const HttpReply info = HttpExchange::send(server.port(), "GET", "/desktop/updater.info");
    QCOMPARE(info.status, status);
    QCOMPARE(info.body.startsWith("#version="), hasBody);
}

void TestServerSwitches::cutBodies() {
    DevServerProcess server({"--cut-bodies", "--update-dir", m_updateDir});
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    // A second server without the switch supplies the uncut answer to compare with.
    DevServerProcess whole;
    QVERIFY2(whole.start(), qPrintable(whole.errorText()));

    // A refused login is used because an accepted one carries a session id, which would differ
    // between the two processes.
    const HttpReply full = HttpExchange::post(whole.port(), loginBody("demo", "nope"));
    const HttpReply cut = HttpExchange::post(server.port(), loginBody("demo", "nope"));
    QCOMPARE(cut.status, 200);
    // The header still states the full length while half the bytes arrive, which is how a client
    // sees a broken transfer. The half is rounded down: 301 bytes would give 150.
    QCOMPARE(cut.header("Content-Length"), QByteArray::number(full.body.size()));
    QCOMPARE(cut.body.size(), full.body.size() / 2);
    QVERIFY(full.body.startsWith(cut.body));

    QFile exe(QDir(m_updateDir).filePath(QStringLiteral("vantiroda.exe")));
    QVERIFY(exe.open(QIODevice::ReadOnly));
    const QByteArray content = exe.readAll();
    // For the 2100 byte file the header says 2100 and the body holds the first 1050 bytes.
    const HttpReply file = HttpExchange::send(server.port(), "GET", "/desktop/vantiroda.exe");
    QCOMPARE(file.header("Content-Length"), QByteArray::number(content.size()));
    QCOMPARE(file.body, content.left(content.size() / 2));
}

void TestServerSwitches::delaySwitch() {
    DevServerProcess server({"--delay-ms", "400"});
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    QElapsedTimer clock;
    // Started after the server is up; otherwise its start-up time would count towards the 400 ms
    // and could hide a missing delay.
    clock.start();
    const HttpReply reply = HttpExchange::post(server.port(), loginBody("demo", "demo"));
    // A lower bound only: the answer cannot come before the delay has passed.
    QVERIFY2(clock.elapsed() >= 400, qPrintable(QString::number(clock.elapsed())));
    ResponseDocument doc;
    verifyViewerAnswer(reply, doc);
    // A failed check inside verifyViewerAnswer leaves that function alone, so the test has to ask
    // and return by itself.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(doc.header.value(QStringLiteral("eid")), QStringLiteral("0"));
}

void TestServerSwitches::logHoldsNoSecrets() {
    const QString accounts =
        writeFile(m_dir, QStringLiteral("log-accounts.txt"), "logcheck:Pa55 w0rd\n");
    const QString logFile = m_dir.filePath(QStringLiteral("requests.log"));
    DevServerProcess server({"--accounts", accounts, "--log-file", logFile});
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    const quint16 port = server.port();

    // The password is stored with a blank and sent with %20. Both halves are searched for later,
    // so the encoded and the decoded form would each be found.
    const QByteArray session = loginSession(port, "logcheck", "Pa55%20w0rd");
    QVERIFY(!session.isEmpty());
    QVERIFY(
        !HttpExchange::post(port, summaryBody(session, "logcheck", "Pa55%20w0rd")).body.isEmpty());
    QVERIFY(!HttpExchange::post(port, logoutBody(session)).body.isEmpty());
    // A refused login with a wrong password: what was typed must stay out of the log in this case
    // too.
    QVERIFY(!HttpExchange::post(port, loginBody("logcheck", "Pa55%20w0rdX")).body.isEmpty());

    // Each line is written once its response has gone out; wait for all four.
    QByteArray log;
    // The lambda reads the whole file again on each try. A file that cannot be opened yet counts
    // as zero lines, so polling goes on until login, summary, logout and the refused login are
    // there.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QFile file(logFile);
            log = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            return log.count('\n') == 4;
        }(),
        10000);
    QVERIFY2(
        log.contains("POST /desktop/viewerv0.php action=login account=\"logcheck\" status=200\n"),
        log.constData());
    QVERIFY(log.contains(
        "POST /desktop/viewerv0.php action=summary account=\"logcheck\" status=200\n"));
    QVERIFY(log.contains("POST /desktop/viewerv0.php action=logout status=200\n"));
    // At least four, not exactly four, since standard error also carries other messages, such as
    // the stop message that stopsCleanly looks for.
    QTRY_VERIFY(server.standardError().count('\n') >= 4);
    for (const QByteArray &text : {log, server.standardError()}) {
        QVERIFY(!text.contains("Pa55"));
        QVERIFY(!text.contains("w0rd"));
        QVERIFY(!text.contains(session));
    }
}

void TestServerSwitches::helpPrintsUsage() {
    QProcess process;
    process.start(DevServerProcess::binary(), {"--help"});
    QVERIFY(process.waitForFinished(10000));
    // The exit code means something only after a normal exit, so the exit status is compared
    // first.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    const QByteArray usage = process.readAllStandardOutput();
    QVERIFY(usage.startsWith("Usage: vantiro-devserver"));
    for (const char *option : {"--port", "--accounts", "--account", "--session-idle",
                               "--update-dir", "--large-account", "--delay-ms", "--status",
                               "--cut-bodies", "--history-demo", "--silent-from", "--log-file"})
        QVERIFY2(usage.contains(option), option);
}

void TestServerSwitches::badCommandLines_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    const QString badAccounts =
        writeFile(m_dir, QStringLiteral("bad-accounts.txt"), "ok:ok\nbroken\n");
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << "unknown option";
    // Ports end at 65535.
    QTest::newRow("port out of range") << QStringList{"--port", "70000"} << "--port needs";
    QTest::newRow("status out of range") << QStringList{"--status", "99"} << "--status needs";
    QTest::newRow("option without value") << QStringList{"--accounts"} << "--accounts needs";
    QTest::newRow("bad accounts file")
        << QStringList{"--accounts", badAccounts} << badAccounts + ":2: expected";
    QTest::newRow("missing accounts file")
        << QStringList{"--accounts", m_dir.filePath(QStringLiteral("none.txt"))} << "cannot open";
    // No --accounts is given, so the name is looked up among the accounts the server has by
    // itself; "demo" is one of them.
    QTest::newRow("large account unknown")
        << QStringList{"--large-account", "nobody"} << "--large-account: no account";
    QTest::newRow("update folder missing")
        << QStringList{"--update-dir", m_dir.filePath(QStringLiteral("none"))} << "--update-dir";
}

void TestServerSwitches::badCommandLines() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    QProcess process;
    process.start(DevServerProcess::binary(), arguments);
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // Code 2 sets a refused command line apart from --help, which ends with 0. The message belongs
    // on standard error, and standard output stays empty.
    QCOMPARE(process.exitCode(), 2);
    const QString error = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(error.contains(message), qPrintable(error));
    QVERIFY(process.readAllStandardOutput().isEmpty());
}

void TestServerSwitches::stopsCleanly_data() {
    QTest::addColumn<int>("signal");

    QTest::newRow("SIGTERM") << int(SIGTERM);
    // The signal a terminal sends on Ctrl+C.
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestServerSwitches::stopsCleanly() {
    QFETCH(int, signal);

    DevServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    // Gives the server a handled request and an open session before the signal arrives.
    QVERIFY(!loginSession(server.port(), "demo", "demo").isEmpty());
    // A result of 0 means that the signal was sent, not that the process has ended; the wait below
    // covers that.
    QVERIFY(::kill(pid_t(server.process().processId()), signal) == 0);
    QVERIFY(server.process().waitForFinished(10000));
    // A process that dies from the signal itself is reported as CrashExit, so NormalExit with code
    // 0 shows that the server caught the signal and ended on its own.
    QCOMPARE(server.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(server.process().exitCode(), 0);
    QVERIFY(server.standardError().contains("vantiro-devserver: stopped"));
}

VANTIRO_TEST_CLASS(TestServerSwitches)

#include "TestServerSwitches.moc"
