#include "ShellTests.h"

#include "shell/SingleInstance.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <unistd.h>

namespace {
// The process number of a program that has ended.
qint64 deadProcessId() {
    QProcess process;
    qint64 pid = 0;
    QObject::connect(&process, &QProcess::started, [&] { pid = process.processId(); });
    process.start(QStringLiteral("true"), {});
    process.waitForFinished();
    return pid;
}

// A name of its own for each test, short enough that the socket's path stays within the
// 107 bytes a local socket's address can hold, also under a long temporary folder.
QString uniqueBaseName() {
    return QStringLiteral("Vantiro Viewer test ") +
           QUuid::createUuid().toString(QUuid::Id128).left(12);
}
} // namespace

// One copy of the program at a time: the lock file and the socket in the runtime folder, a
// second copy's signal to the first, and the lock of a copy that is gone taken over.
class TestSingleInstance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void secondInstanceSignalsFirst();
    void showRequestCarriesTheToken_data();
    void showRequestCarriesTheToken();
    void staleLockTakenOver_data();
    void staleLockTakenOver();
    void livingHolderKeepsLock();
    void lockOfAKilledCopyIsTakenOver();
    void linkAtTheLockIsNotFollowed();

private:
    QTemporaryDir m_runtimeDir;
};

void TestSingleInstance::initTestCase() {
    // The lock files and sockets go into a private runtime folder.
    QVERIFY(m_runtimeDir.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtimeDir.path()));
}

void TestSingleInstance::secondInstanceSignalsFirst() {
    const QString name = uniqueBaseName();
    QString lockPath;
    {
        SingleInstance first(name);
        lockPath = first.lockFilePath();
        QVERIFY(!lockPath.contains(u' '));
        QCOMPARE(QFileInfo(lockPath).absolutePath(), m_runtimeDir.path());
        QVERIFY(first.tryToRun());
        QVERIFY(QFile::exists(lockPath));
        QSignalSpy activated(&first, &SingleInstance::activationRequested);

        SingleInstance second(name);
        QCOMPARE(second.lockFilePath(), lockPath);
        QVERIFY(!second.tryToRun());
        QVERIFY(activated.wait());
        QCOMPARE(activated.size(), 1);
    }
    // The first copy has ended: the next one runs.
    QVERIFY(!QFile::exists(lockPath));
    SingleInstance next(name);
    QVERIFY(next.tryToRun());
}

void TestSingleInstance::showRequestCarriesTheToken_data() {
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("received");
    QTest::newRow("no token") << QString() << QString();
    QTest::newRow("a token") << QStringLiteral("weston-42_abc.DEF")
                             << QStringLiteral("weston-42_abc.DEF");
    QTest::newRow("a token with a blank is not passed on")
        << QStringLiteral("two words") << QString();
    QTest::newRow("a token with a line break is not passed on")
        << QStringLiteral("x\nactivate") << QString();
}

void TestSingleInstance::showRequestCarriesTheToken() {
    QFETCH(QString, token);
    QFETCH(QString, received);
    const QString name = uniqueBaseName();
    SingleInstance first(name);
    QVERIFY(first.tryToRun());
    QSignalSpy activated(&first, &SingleInstance::activationRequested);
    QSignalSpy shown(&first, &SingleInstance::showRequested);

    SingleInstance second(name);
    QVERIFY(!second.tryToRun({true, token}));
    QVERIFY(shown.wait());
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().first().toString(), received);
    QCOMPARE(activated.size(), 0);
}

void TestSingleInstance::staleLockTakenOver_data() {
    QTest::addColumn<qint64>("pid");
    QTest::addColumn<bool>("leftoverSocket");
    const qint64 dead = deadProcessId();
    QVERIFY(dead > 0);
    QTest::newRow("holder gone") << dead << false;
    QTest::newRow("holder gone, socket file left") << dead << true;
    // The number now belongs to another program (init), which neither answers nor holds it.
    QTest::newRow("number reused by another program") << qint64(1) << true;
}

void TestSingleInstance::staleLockTakenOver() {
    QFETCH(qint64, pid);
    QFETCH(bool, leftoverSocket);
    const QString name = uniqueBaseName();
    SingleInstance first(name);
    writeFile(first.lockFilePath(), QByteArray::number(pid) + "\nvantiro-viewer\n" +
                                        QSysInfo::machineHostName().toUtf8() + "\n");
    if (leftoverSocket)
        writeFile(first.serverName(), "left behind");

    QVERIFY(first.tryToRun());
    QSignalSpy activated(&first, &SingleInstance::activationRequested);
    QLockFile lock(first.lockFilePath());
    qint64 holder = 0;
    QString host, app;
    QVERIFY(lock.getLockInfo(&holder, &host, &app));
    QCOMPARE(holder, qint64(getpid()));

    // The copy that took over is found by the next one.
    SingleInstance second(name);
    QVERIFY(!second.tryToRun());
    QVERIFY(activated.wait());
}

void TestSingleInstance::livingHolderKeepsLock() {
    // A living copy that holds the lock but does not answer (hung before listening) is not
    // pushed aside: the later copy still ends.
    const QString name = uniqueBaseName();
    SingleInstance probe(name);
    QLockFile holder(probe.lockFilePath());
    QVERIFY(holder.tryLock(0));

    SingleInstance later(name);
    QVERIFY(!later.tryToRun());
    QVERIFY(holder.isLocked());
    qint64 pid = 0;
    QString host, app;
    QVERIFY(holder.getLockInfo(&pid, &host, &app));
    QCOMPARE(pid, qint64(getpid()));
    QVERIFY(QFile::exists(probe.lockFilePath()));
}

void TestSingleInstance::lockOfAKilledCopyIsTakenOver() {
    // Another process holds the file as a running copy does, and is then killed: it leaves the
    // file behind, but not its lock.
    const QString name = uniqueBaseName();
    SingleInstance first(name);
    QProcess holder;
    // The shell becomes the sleep, which then alone holds the lock on descriptor 9. It waits
    // for the lock: the probe below may hold it for a moment when the holder asks.
    holder.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"),
                  QStringLiteral("exec 9>>\"$0\" && flock 9 && exec sleep 60"),
                  first.lockFilePath()});
    QVERIFY(holder.waitForStarted());
    QTRY_VERIFY(QFile::exists(first.lockFilePath()));
    // The holder has the lock once a try of its own fails.
    QTRY_COMPARE(
        QProcess::execute(QStringLiteral("flock"), {QStringLiteral("--nonblock"),
                                                    first.lockFilePath(), QStringLiteral("true")}),
        1);
    QVERIFY(!first.tryToRun());

    holder.kill();
    QVERIFY(holder.waitForFinished());
    QVERIFY(QFile::exists(first.lockFilePath()));
    SingleInstance next(name);
    QVERIFY(next.tryToRun());
    QLockFile lock(next.lockFilePath());
    qint64 pid = 0;
    QString host, app;
    QVERIFY(lock.getLockInfo(&pid, &host, &app));
    QCOMPARE(pid, qint64(getpid()));
}

void TestSingleInstance::linkAtTheLockIsNotFollowed() {
    const QString name = uniqueBaseName();
    SingleInstance copy(name);
    const QString target = m_runtimeDir.filePath(QStringLiteral("precious.txt"));
    writeFile(target, "keep me\n");
    QVERIFY(QFile::link(target, copy.lockFilePath()));

    // The link itself gives way to the lock file.
    QVERIFY(copy.tryToRun());
    QVERIFY(!QFileInfo(copy.lockFilePath()).isSymLink());
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("keep me\n"));
}

int runTestSingleInstance(int argc, char **argv) {
    TestSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestSingleInstance.moc"
