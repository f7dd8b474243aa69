#include "shell/SingleInstance.h"

#include "shell/ShellLog.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>

namespace {
const QByteArray ActivateRequest = QByteArrayLiteral("activate");
const QByteArray ShowRequest = QByteArrayLiteral("show");
// A request is one line; anything longer is not one of ours.
constexpr qint64 MaxRequestBytes = 512;
constexpr int AnswerWaitMs = 1000;

// Activation tokens are opaque printable text; anything else is not passed on.
bool plausibleToken(const QByteArray &token) {
    if (token.isEmpty() || token.size() > 400)
        return false;
    for (char c : token)
        if (c <= ' ' || c > '~')
            return false;
    return true;
}

QByteArray requestLine(const SingleInstance::Request &request) {
    if (!request.showWindow)
        return ActivateRequest + '\n';
    const QByteArray token = request.activationToken.toUtf8();
    if (plausibleToken(token))
        return ShowRequest + ' ' + token + '\n';
    return ShowRequest + '\n';
}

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

} // namespace

SingleInstance::SingleInstance(const QString &baseName, QObject *parent)
    : QObject(parent)
    , m_lockPath(instancePath(baseName) + QStringLiteral(".lock"))
    , m_serverName(instancePath(baseName) + QStringLiteral(".socket"))
    , m_lock(m_lockPath) {}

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
    return tryToRun(Request());
}

bool SingleInstance::tryToRun(const Request &request) {
    if (m_lock.isLocked())
        return true;
    if (m_lock.tryLock()) {
        startServer();
        return true;
    }
    // A living copy holds the lock: it is asked to come forward. One that does not answer
    // (hung before it listens) is not pushed aside either; this copy ends all the same.
    signalRunningCopy(request);
    return false;
}

bool SingleInstance::signalRunningCopy(const Request &request) {
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(AnswerWaitMs))
        return false;
    socket.write(requestLine(request));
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
    if (socket->property("answered").toBool())
        return;
    const bool gone = socket->state() != QLocalSocket::ConnectedState;
    if (!socket->canReadLine() && socket->bytesAvailable() < MaxRequestBytes && !gone)
        return; // the rest of the line is on its way
    socket->setProperty("answered", true);
    const QByteArray line = socket->readLine(MaxRequestBytes).trimmed();
    socket->disconnectFromServer();
    if (line == ActivateRequest) {
        Q_EMIT activationRequested();
    } else if (line == ShowRequest) {
        Q_EMIT showRequested(QString());
    } else if (line.startsWith(ShowRequest + ' ')) {
        const QByteArray token = line.mid(ShowRequest.size() + 1);
        Q_EMIT showRequested(plausibleToken(token) ? QString::fromLatin1(token) : QString());
    }
}
