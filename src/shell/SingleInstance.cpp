#include "shell/SingleInstance.h"

#include "shell/ShellLog.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QSysInfo>

#include <cerrno>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

namespace {
const QByteArray ActivateRequest = QByteArrayLiteral("activate\n");
constexpr int AnswerWaitMs = 1000;

QString currentUserName() {
    if (const passwd *entry = getpwuid(getuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return QString::number(getuid());
}

// The user's private runtime folder (Qt makes a private one when the session names none).
QString runtimeFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::tempPath();
    return folder;
}

QString instancePath(const QString &baseName) {
    return runtimeFolder() + QLatin1Char('/') +
           SingleInstance::instanceName(baseName, currentUserName());
}

bool processAlive(qint64 pid) {
    if (pid <= 0)
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}
} // namespace

SingleInstance::SingleInstance(const QString &baseName, QObject *parent)
    : QObject(parent)
    , m_lockPath(instancePath(baseName) + QStringLiteral(".lock"))
    , m_serverName(instancePath(baseName) + QStringLiteral(".socket"))
    , m_lock(m_lockPath) {
    // Age alone never makes the lock stale: the first copy keeps it for the whole run.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() {
    if (m_server)
        m_server->close();
}

QString SingleInstance::instanceName(const QString &baseName, const QString &userName) {
    QString name = baseName + QLatin1Char('-') + userName;
    for (QChar &c : name) {
        const bool safe = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                          (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                          (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                          c == QLatin1Char('-') || c == QLatin1Char('_');
        if (!safe)
            c = QLatin1Char('_');
    }
    return name;
}

bool SingleInstance::tryToRun() {
    if (m_lock.isLocked())
        return true;
    if (takeLock()) {
        startServer();
        return true;
    }
    if (signalRunningCopy())
        return false;
    // The holder does not answer. If nobody holds the lock any more (its process is gone, or
    // its number now belongs to another program), the lock is stale: take it over. A living
    // holder keeps its file locked, so the removal fails and this copy still ends.
    if (m_lock.removeStaleLockFile() && m_lock.tryLock(0)) {
        qCInfo(lcShell) << "Took over a stale instance lock" << m_lockPath;
        startServer();
        return true;
    }
    return false;
}

bool SingleInstance::takeLock() {
    if (m_lock.tryLock(0))
        return true;
    if (m_lock.error() != QLockFile::LockFailedError)
        return false;
    qint64 pid = 0;
    QString hostName;
    QString appName;
    if (m_lock.getLockInfo(&pid, &hostName, &appName) &&
        (hostName.isEmpty() || hostName == QSysInfo::machineHostName()) && !processAlive(pid)) {
        qCInfo(lcShell) << "Removing the lock of a copy that is gone" << m_lockPath;
        m_lock.removeStaleLockFile();
        return m_lock.tryLock(0);
    }
    return false;
}

bool SingleInstance::signalRunningCopy() {
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(AnswerWaitMs))
        return false;
    socket.write(ActivateRequest);
    const bool written = socket.waitForBytesWritten(AnswerWaitMs);
    socket.disconnectFromServer();
    return written;
}

void SingleInstance::startServer() {
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket file left behind belongs to a copy that is gone.
    QLocalServer::removeServer(m_serverName);
    if (!m_server->listen(m_serverName)) {
        qCWarning(lcShell) << "Cannot listen for later copies:" << m_server->errorString();
        return;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this,
                    [this, socket] { readRequest(socket); });
            connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
                readRequest(socket);
                socket->deleteLater();
            });
            readRequest(socket);
        }
    });
}

void SingleInstance::readRequest(QLocalSocket *socket) {
    if (socket->bytesAvailable() < ActivateRequest.size())
        return;
    const QByteArray request = socket->read(ActivateRequest.size());
    socket->disconnectFromServer();
    if (request == ActivateRequest)
        Q_EMIT activationRequested();
}
