#include "ScopedVariable.h"
#include "ShellTests.h"
#include "TestClass.h"

#include "shell/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUuid>

#include <atomic>
#include <cstring>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

constexpr uid_t AnotherUser = 65534; // nobody

// Makes path belong to another user; only root can.
bool giveAway(const QString &path) {
    return ::lchown(QFile::encodeName(path).constData(), AnotherUser, AnotherUser) == 0;
}

// A name of its own for each test, short enough that the socket's path stays within the
// 107 bytes a local socket's address can hold, also under a long temporary folder.
QString uniqueBaseName() {
    return QStringLiteral("Vantiro Viewer test ") +
           QUuid::createUuid().toString(QUuid::Id128).left(12);
}

// A local socket at path, bound and (when listening) taking connections, with nothing of Qt in
// between: what it is sent and what it sends are the bytes on the wire.
class RawPeer {
public:
    RawPeer(const QString &path, bool listening)
        : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        m_ready = m_fd >= 0 &&
                  ::bind(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0 &&
                  (!listening || ::listen(m_fd, 1) == 0);
    }
    ~RawPeer() {
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RawPeer(const RawPeer &) = delete;
    RawPeer &operator=(const RawPeer &) = delete;

    bool ready() const { return m_ready; }
    // Takes one connection, reads its first line, writes answer and ends the connection, or
    // with keepOpen waits for the other side to end it.
    void answerOnce(const QByteArray &answer, bool keepOpen) {
        m_thread = std::thread([this, answer, keepOpen] {
            const int connection = ::accept(m_fd, nullptr, nullptr);
            if (connection < 0)
                return;
            char c = 0;
            while (!m_received.endsWith('\n') && ::recv(connection, &c, 1, 0) == 1)
                m_received.append(c);
            if (!answer.isEmpty())
                ::send(connection, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL);
            while (keepOpen && ::recv(connection, &c, 1, 0) == 1) {
            }
            ::close(connection);
        });
    }
    // What the connection sent, once it has ended.
    QByteArray received() {
        if (m_thread.joinable())
            m_thread.join();
        return m_received;
    }

private:
    int m_fd;
    bool m_ready = false;
    std::thread m_thread;
    QByteArray m_received;
};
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
    void releasedWhileStillRunning();
    void answerSaysWhetherTheWindowStaysInTray_data();
    void answerSaysWhetherTheWindowStaysInTray();
    void staleLockTakenOver_data();
    void staleLockTakenOver();
    void livingHolderKeepsLock();
    void lockOfAKilledCopyIsTakenOver();
    void linkAtTheLockIsNotFollowed();
    void runtimeFolder_data();
    void runtimeFolder();
    void foreignFilesAreNotOurs_data();
    void foreignFilesAreNotOurs();
    void statusOfTheRunningCopy();
    void statusWithoutARunningCopy_data();
    void statusWithoutARunningCopy();
    void statusAnswersThatSayNothing_data();
    void statusAnswersThatSayNothing();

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

void TestSingleInstance::answerSaysWhetherTheWindowStaysInTray_data() {
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<bool>("show");
    QTest::addColumn<bool>("staysInTray");
    QTest::newRow("hidden, plain start") << true << false << true;
    QTest::newRow("shown, plain start") << false << false << false;
    QTest::newRow("hidden, --show brings it") << true << true << false;
}

void TestSingleInstance::answerSaysWhetherTheWindowStaysInTray() {
    QFETCH(bool, hidden);
    QFETCH(bool, show);
    QFETCH(bool, staysInTray);
    // The first copy answers from its own event loop, as a separate process does: it runs on
    // a thread of its own while the later copy waits for the answer here.
    const QString name = uniqueBaseName();
    std::atomic<bool> inTray = hidden;
    QThread thread;
    QObject context;
    context.moveToThread(&thread);
    thread.start();
    SingleInstance *first = nullptr;
    QMetaObject::invokeMethod(
        &context,
        [&] {
            first = new SingleInstance(name);
            first->setHiddenInTray([&inTray] { return inTray.load(); });
            // Showing the window takes it out of the tray before the answer.
            QObject::connect(first, &SingleInstance::showRequested, first,
                             [&inTray] { inTray = false; });
            QVERIFY(first->tryToRun());
        },
        Qt::BlockingQueuedConnection);
    QVERIFY(first);

    SingleInstance second(name);
    QVERIFY(!second.tryToRun({show, QString()}));
    QVERIFY(second.failure().isEmpty());
    QCOMPARE(second.runningCopyStaysInTray(), staysInTray);

    QMetaObject::invokeMethod(
        &context, [first] { delete first; }, Qt::BlockingQueuedConnection);
    thread.quit();
    QVERIFY(thread.wait());
}

void TestSingleInstance::releasedWhileStillRunning() {
    const QString name = uniqueBaseName();
    SingleInstance ending(name);
    QVERIFY(ending.tryToRun());
    QSignalSpy activated(&ending, &SingleInstance::activationRequested);

    ending.release();

    QVERIFY(!QFile::exists(ending.lockFilePath()));
    QVERIFY(!QFile::exists(ending.serverName()));
    SingleInstance next(name);
    QVERIFY(next.tryToRun());
    QVERIFY(QFile::exists(next.lockFilePath()));
    // The one ending is not asked to come forward: the next copy runs by itself, and a copy
    // after that asks the next one.
    QSignalSpy nextActivated(&next, &SingleInstance::activationRequested);
    SingleInstance third(name);
    QVERIFY(!third.tryToRun());
    QVERIFY(nextActivated.wait());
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

void TestSingleInstance::runtimeFolder_data() {
    QTest::addColumn<QString>("session"); // XDG_RUNTIME_DIR: "private", "shared", "link", none
    QTest::addColumn<QString>("cache");   // what stands at the cache's vantiro-runtime
    QTest::addColumn<QString>("used");    // "session", "cache", or "" (cannot start)
    QTest::addColumn<QString>("failure"); // a part of the text the user is told

    QTest::newRow("session folder") << "private"
                                    << ""
                                    << "session"
                                    << "";
    QTest::newRow("unset: a folder of the user's own") << ""
                                                       << ""
                                                       << "cache"
                                                       << "";
    QTest::newRow("unset, made before") << ""
                                        << "private"
                                        << "cache"
                                        << "";
    QTest::newRow("session folder others may write to") << "shared"
                                                        << ""
                                                        << "cache"
                                                        << "";
    QTest::newRow("session folder is a link") << "link"
                                              << ""
                                              << "cache"
                                              << "";
    QTest::newRow("fallback is a link") << ""
                                        << "link"
                                        << ""
                                        << "vantiro-runtime is not a folder";
    QTest::newRow("fallback is a file") << ""
                                        << "file"
                                        << ""
                                        << "vantiro-runtime is not a folder";
    QTest::newRow("fallback others may write to") << ""
                                                  << "shared"
                                                  << ""
                                                  << "others may write to";
    if (::getuid() == 0)
        QTest::newRow("fallback made by another user") << ""
                                                       << "foreign"
                                                       << ""
                                                       << "belongs to another user";
}

void TestSingleInstance::runtimeFolder() {
    QFETCH(QString, session);
    QFETCH(QString, cache);
    QFETCH(QString, used);
    QFETCH(QString, failure);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    // Short names: the socket's path stays within its 107 bytes under a long temporary folder.
    const QString sessionFolder = root.filePath(QStringLiteral("s"));
    const QString cacheFolder = root.filePath(QStringLiteral("c"));
    const QString fallback = cacheFolder + QStringLiteral("/vantiro-runtime");
    const QString elsewhere = root.filePath(QStringLiteral("e"));
    QVERIFY(QDir().mkpath(elsewhere));
    QVERIFY(QDir().mkpath(cacheFolder));
    QVERIFY(::chmod(QFile::encodeName(elsewhere).constData(), 0700) == 0);
    const auto make = [&](const QString &kind, const QString &path) {
        if (kind == QLatin1String("private") || kind == QLatin1String("shared") ||
            kind == QLatin1String("foreign")) {
            QVERIFY(QDir().mkpath(path));
            QVERIFY(::chmod(QFile::encodeName(path).constData(),
                            kind == QLatin1String("shared") ? 0777 : 0700) == 0);
            if (kind == QLatin1String("foreign"))
                QVERIFY(giveAway(path));
        } else if (kind == QLatin1String("link")) {
            QVERIFY(QFile::link(elsewhere, path));
        } else if (kind == QLatin1String("file")) {
            writeFile(path, "not a folder");
        }
    };
    make(session, sessionFolder);
    make(cache, fallback);
    const ScopedVariable runtime("XDG_RUNTIME_DIR", session.isEmpty() ? QString() : sessionFolder);
    const ScopedVariable cacheHome("XDG_CACHE_HOME", cacheFolder);
    // Nothing goes to the shared temporary folder, whoever owns what stands there.
    const ScopedVariable tmp("TMPDIR", elsewhere);

    const QString name = QStringLiteral("VT ") + QUuid::createUuid().toString(QUuid::Id128).left(6);
    SingleInstance copy(name);
    const bool runs = copy.tryToRun();

    QCOMPARE(runs, !used.isEmpty());
    QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
             QStringList{});
    if (used.isEmpty()) {
        QVERIFY2(copy.failure().contains(failure), qPrintable(copy.failure()));
        QVERIFY(copy.failure().startsWith(QStringLiteral("No private folder for the lock")));
        return;
    }
    QCOMPARE(copy.failure(), QString());
    const QString folder = used == QLatin1String("session") ? sessionFolder : fallback;
    QCOMPARE(QFileInfo(copy.lockFilePath()).absolutePath(), folder);
    QCOMPARE(QFileInfo(copy.serverName()).absolutePath(), folder);
    QVERIFY(QFileInfo(folder).isDir() && !QFileInfo(folder).isSymLink());
    if (used == QLatin1String("cache") && cache.isEmpty()) {
        struct stat info {};
        QVERIFY(::stat(QFile::encodeName(folder).constData(), &info) == 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0700));
    }

    // A later copy finds this one there.
    QSignalSpy activated(&copy, &SingleInstance::activationRequested);
    SingleInstance later(name);
    QVERIFY(!later.tryToRun());
    QCOMPARE(later.failure(), QString());
    QVERIFY(activated.wait());
}

void TestSingleInstance::foreignFilesAreNotOurs_data() {
    QTest::addColumn<QString>("at"); // "lock" or "socket"
    if (::getuid() != 0)
        QSKIP("only root can make files of another user's");
    QTest::newRow("another user's lock file") << "lock";
    QTest::newRow("another user's socket") << "socket";
}

void TestSingleInstance::foreignFilesAreNotOurs() {
    QFETCH(QString, at);
    const QString name = uniqueBaseName();
    SingleInstance copy(name);
    const QString path = at == QLatin1String("lock") ? copy.lockFilePath() : copy.serverName();
    writeFile(path, "someone else's");
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
    QVERIFY(giveAway(path));

    QVERIFY(copy.tryToRun());
    QCOMPARE(copy.failure(), QString());
    struct stat info {};
    QVERIFY(::lstat(QFile::encodeName(path).constData(), &info) == 0);
    QCOMPARE(info.st_uid, ::getuid());
}

void TestSingleInstance::statusOfTheRunningCopy() {
    // The first copy answers from its own event loop, on a thread of its own, while the later
    // copy waits for the answer here.
    const QString name = uniqueBaseName();
    const QJsonObject status{{QStringLiteral("state"), QStringLiteral("LoggedIn")},
                             {QStringLiteral("note"), QStringLiteral("two\nlines, \u00fcber")},
                             {QStringLiteral("sites"), QJsonArray{1, 2}}};
    std::atomic<int> requests = 0;
    QThread thread;
    QObject context;
    context.moveToThread(&thread);
    thread.start();
    SingleInstance *first = nullptr;
    QMetaObject::invokeMethod(
        &context,
        [&] {
            first = new SingleInstance(name);
            first->setStatusSnapshot([&status] { return status; });
            // Asking for the status brings nothing forward.
            QObject::connect(first, &SingleInstance::activationRequested, [&] { ++requests; });
            QObject::connect(first, &SingleInstance::showRequested, [&] { ++requests; });
            QVERIFY(first->tryToRun());
        },
        Qt::BlockingQueuedConnection);
    QVERIFY(first);

    const SingleInstance asking(name);
    const SingleInstance::StatusAnswer answer = asking.askForStatus();
    QCOMPARE(answer.outcome, SingleInstance::StatusAnswer::Outcome::Answered);
    QCOMPARE(answer.status, status);
    // The running copy goes on answering: the asking copy took nothing from it.
    QCOMPARE(asking.askForStatus().status, status);

    QMetaObject::invokeMethod(
        &context, [first] { delete first; }, Qt::BlockingQueuedConnection);
    thread.quit();
    QVERIFY(thread.wait());
    QCOMPARE(requests.load(), 0);
}

void TestSingleInstance::statusWithoutARunningCopy_data() {
    QTest::addColumn<bool>("socketLeft");
    QTest::newRow("no socket") << false;
    // A copy that is gone left its socket file, where nobody listens.
    QTest::newRow("a socket nobody listens on") << true;
}

void TestSingleInstance::statusWithoutARunningCopy() {
    QFETCH(bool, socketLeft);
    const QString name = uniqueBaseName();
    const SingleInstance asking(name);
    std::optional<RawPeer> left;
    if (socketLeft) {
        left.emplace(asking.serverName(), false);
        QVERIFY(left->ready());
    }

    QCOMPARE(asking.askForStatus().outcome, SingleInstance::StatusAnswer::Outcome::NoRunningCopy);
    // The asking copy holds no lock: a copy started meanwhile runs.
    QVERIFY(!QFile::exists(asking.lockFilePath()));
    left.reset();
    QFile::remove(asking.serverName());
    SingleInstance next(name);
    QVERIFY(next.tryToRun());
}

void TestSingleInstance::statusAnswersThatSayNothing_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("keepOpen");
    QTest::addColumn<bool>("answered");
    QTest::newRow("an object") << QByteArray("{\"state\":\"LoggedIn\"}\n") << false << true;
    // A copy of a version without the status ends the connection without a word.
    QTest::newRow("nothing") << QByteArray() << false << false;
    QTest::newRow("where the window is") << QByteArray("shown\n") << false << false;
    QTest::newRow("an array") << QByteArray("[1,2]\n") << false << false;
    QTest::newRow("an object cut off") << QByteArray("{\"state\":\"LoggedIn\"") << false << false;
    QTest::newRow("the line never ends")
        << QByteArray("{\"state\":\"LoggedIn\"}") << false << false;
    // Past the most a later copy reads, with the connection kept open: it stops reading there.
    const QByteArray padding(SingleInstance::MaxStatusBytes, ' ');
    QTest::newRow("longer than the limit")
        << QByteArray("{\"state\":\"LoggedIn\"" + padding + "}\n") << true << false;
    QTest::newRow("longer than the limit, never ended")
        << QByteArray("{\"state\":\"" + padding) << true << false;
}

void TestSingleInstance::statusAnswersThatSayNothing() {
    QFETCH(QByteArray, answer);
    QFETCH(bool, keepOpen);
    QFETCH(bool, answered);
    const SingleInstance asking(uniqueBaseName());
    RawPeer peer(asking.serverName(), true);
    QVERIFY(peer.ready());
    peer.answerOnce(answer, keepOpen);

    const SingleInstance::StatusAnswer status = asking.askForStatus();
    QCOMPARE(peer.received(), QByteArray("status\n"));
    QCOMPARE(status.outcome, answered ? SingleInstance::StatusAnswer::Outcome::Answered
                                      : SingleInstance::StatusAnswer::Outcome::NoAnswer);
    QCOMPARE(status.status.isEmpty(), !answered);
}

VANTIRO_TEST_CLASS(TestSingleInstance)

#include "TestSingleInstance.moc"
