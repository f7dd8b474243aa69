#include "shell/SingleInstance.h"

#include "shell/ShellLog.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QByteArray ActivateRequest = QByteArrayLiteral("activate");
const QByteArray ShowRequest = QByteArrayLiteral("show");
const QByteArray StatusRequest = QByteArrayLiteral("status");
// The first copy's answer, once it has handled the request: its window is hidden in the tray
// (or shown).
const QByteArray InTrayAnswer = QByteArrayLiteral("in-tray");
const QByteArray ShownAnswer = QByteArrayLiteral("shown");
// A request is one line of at most this many bytes, its line break included.
constexpr qint64 MaxRequestBytes = 512;
constexpr int AnswerWaitMs = 1000;
// How long a later copy waits for the whole status answer.
constexpr int StatusWaitMs = 3000;

// Activation tokens are opaque printable text; anything else is not passed on.
bool plausibleToken(const QByteArray &token) {
    // With "show " and the line feed a token of 400 bytes makes 406, which stays below
    // MaxRequestBytes.
    if (token.isEmpty() || token.size() > 400)
        return false;
    for (char c : token)
        if (c <= ' ' || c > '~')
            return false;
    return true;
}

// The token "abc" gives "show abc" and a line feed; one that fails the check is left out, and the
// window is still asked for.
QByteArray requestLine(const SingleInstance::Request &request) {
    if (!request.showWindow)
        return ActivateRequest + '\n';
    const QByteArray token = request.activationToken.toUtf8();
    if (plausibleToken(token))
        return ShowRequest + ' ' + token + '\n';
    return ShowRequest + '\n';
}

// The first line of what the socket has sent or sends within the deadline, its break included,
// when it comes within maxBytes; empty otherwise.
QByteArray readAnswerLine(QLocalSocket &socket, qint64 maxBytes, const QDeadlineTimer &deadline) {
    while (!socket.canReadLine() && socket.bytesAvailable() < maxBytes &&
           socket.state() == QLocalSocket::ConnectedState) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            break;
    }
    const QByteArray line = socket.readLine(maxBytes + 1);
    return line.endsWith('\n') ? line : QByteArray();
}

QString currentUserName() {
    if (const passwd *entry = getpwuid(getuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return QString::number(getuid());
}

QString instancePath(const QString &folder, const QString &baseName) {
    return folder + QLatin1Char('/') + SingleInstance::instanceName(baseName, currentUserName());
}

// Whether the socket at path is one of this user's (a socket of another user's is not
// this program's, whatever listens on it).
bool isOwnSocket(const QString &path) {
    // lstat looks at the path itself, so a symbolic link fails the socket test even if it points
    // to a socket.
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISSOCK(info.st_mode) &&
           info.st_uid == ::getuid();
}

} // namespace

SingleInstance::SingleInstance(const QString &baseName, QObject *parent)
    : SingleInstance(baseName, privateRuntimeFolder(nullptr), parent) {}

// m_lock is built from m_lockPath, so the class must go on declaring it after the path.
SingleInstance::SingleInstance(const QString &baseName, const QString &folder, QObject *parent)
    : QObject(parent)
    , m_lockPath(instancePath(folder, baseName) + QStringLiteral(".lock"))
    , m_serverName(instancePath(folder, baseName) + QStringLiteral(".socket"))
    , m_lock(m_lockPath) {
    // The default constructor's lookup dropped its reason, so it is run again to get the text;
    // with m_folderError set, tryToRun() stops before it tries the lock.
    if (folder.isEmpty())
        privateRuntimeFolder(&m_folderError);
}

bool SingleInstance::isPrivateFolder(const QString &path, QString *why) {
    struct stat info {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        *why = tr("%1 does not exist").arg(path);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        *why = tr("%1 is not a folder").arg(path);
        return false;
    }
    if (info.st_uid != ::getuid()) {
        *why = tr("%1 belongs to another user").arg(path);
        return false;
    }
    // Read access is allowed: 0755 passes, while 0775 has the group's write bit and fails.
    if (info.st_mode & (S_IWGRP | S_IWOTH)) {
        *why = tr("others may write to %1").arg(path);
        return false;
    }
    return true;
}

QString SingleInstance::privateRuntimeFolder(QString *error) {
    QStringList reasons;
    QString why;
    const QString session = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!session.isEmpty()) {
        if (isPrivateFolder(session, &why))
            return session;
        reasons << why;
    }

    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!cache.startsWith(QLatin1Char('/')))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    const QString own = cache + QStringLiteral("/vantiro-runtime");
    // The cache folder is made as the user's own if missing; the runtime folder within it
    // closed to everybody else.
    if (!QDir().mkpath(cache))
        qCDebug(lcShell) << "cannot make" << cache;
    // The mode is given at creation, so a new folder is at no time open to others; one that exists
    // already is accepted here and has to pass isPrivateFolder() next.
    if (::mkdir(QFile::encodeName(own).constData(), 0700) != 0 && errno != EEXIST)
        reasons << tr("cannot make %1: %2").arg(own, QString::fromLocal8Bit(std::strerror(errno)));
    else if (isPrivateFolder(own, &why))
        return own;
    else
        reasons << why;
    if (error)
        *error = tr("No private folder for the lock of %1: %2.")
                     .arg(productName(), reasons.join(QStringLiteral("; ")));
    return {};
}

SingleInstance::~SingleInstance() {
    release();
}

void SingleInstance::release() {
    // The server goes before the lock: otherwise a new copy could take the lock and set up its
    // socket at the same path while this one is still closing.
    if (m_server)
        m_server->close();
    m_server.reset();
    m_lock.unlock();
}

QString SingleInstance::instanceName(const QString &baseName, const QString &userName) {
    QString name = baseName + QLatin1Char('-') + userName;
    // For example "My App" and "j.doe" give "My_App-j_doe". No slash is left, so the name stays
    // within the folder.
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
    m_failure = m_folderError;
    if (!m_failure.isEmpty())
        return false;
    if (m_lock.tryLock()) {
        // The result stays true even if listening fails: the lock alone makes this the first copy.
        startServer();
        return true;
    }
    // With an error text it is not known that another copy holds the lock, so no request is sent.
    if (!m_lock.error().isEmpty()) {
        m_failure = m_lock.error();
        return false;
    }
    // A living copy holds the lock: it is asked to come forward. One that does not answer
    // (hung before it listens) is not pushed aside either; this copy ends all the same.
    signalRunningCopy(request);
    return false;
}

bool SingleInstance::signalRunningCopy(const Request &request) {
    if (!isOwnSocket(m_serverName)) {
        qCWarning(lcShell) << "Another copy runs, but no socket of this user's is at"
                           << m_serverName;
        return false;
    }
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(AnswerWaitMs)) {
        qCWarning(lcShell) << "Another copy runs, but does not answer";
        return false;
    }
    socket.write(requestLine(request));
    const bool written = socket.waitForBytesWritten(AnswerWaitMs);
    if (written)
        readAnswer(socket);
    socket.disconnectFromServer();
    return written;
}

void SingleInstance::readAnswer(QLocalSocket &socket) {
    // A copy that closes without an answer (busy, or of an older version) leaves the answer
    // unknown: nothing is said then.
    while (!socket.canReadLine() && socket.state() == QLocalSocket::ConnectedState) {
        if (!socket.waitForReadyRead(AnswerWaitMs))
            break;
    }
    m_runningCopyStaysInTray = socket.readLine(MaxRequestBytes).trimmed() == InTrayAnswer;
}

SingleInstance::StatusAnswer SingleInstance::askForStatus() const {
    using Outcome = StatusAnswer::Outcome;
    // Without the private folder no copy can have started; a socket of another user's is not
    // this program's, and one that refuses the connection is left by a copy that is gone.
    if (!m_folderError.isEmpty() || !isOwnSocket(m_serverName))
        return {Outcome::NoRunningCopy, {}};
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(AnswerWaitMs)) {
        const bool refused = socket.error() == QLocalSocket::ConnectionRefusedError ||
                             socket.error() == QLocalSocket::ServerNotFoundError;
        return {refused ? Outcome::NoRunningCopy : Outcome::NoAnswer, {}};
    }
    socket.write(StatusRequest + '\n');
    const QDeadlineTimer deadline(StatusWaitMs);
    QJsonParseError error{};
    const QJsonDocument answer =
        QJsonDocument::fromJson(readAnswerLine(socket, MaxStatusBytes, deadline), &error);
    socket.disconnectFromServer();
    if (error.error != QJsonParseError::NoError || !answer.isObject())
        return {Outcome::NoAnswer, {}};
    return {Outcome::Answered, answer.object()};
}

QString SingleInstance::noRunningCopyText() {
    return tr("%1 is not running.").arg(productName());
}

QString SingleInstance::noStatusAnswerText() {
    return tr("%1 is running, but does not say how it stands.").arg(productName());
}

QString SingleInstance::inTrayNotice() {
    return tr("%1 is already running, hidden in the tray; \"vantiro-viewer --show\" shows its "
              "window.")
        .arg(productName());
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
            // The line or the disconnect may have come before the two connections were made, and
            // no signal would follow for it.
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
    // The request with its line break, when the break comes within MaxRequestBytes.
    const QByteArray line = socket->readLine(MaxRequestBytes + 1);
    if (!line.endsWith('\n') || !actOn(line.chopped(1))) {
        socket->disconnectFromServer();
        return;
    }
    // The request has been handled (the connections are direct). Written before the close,
    // which sends what is still pending.
    if (!gone)
        socket->write(answerTo(line.chopped(1)));
    socket->disconnectFromServer();
}

QByteArray SingleInstance::answerTo(const QByteArray &request) const {
    // A compact JSON document is one line: line breaks in its texts are escaped.
    if (request == StatusRequest)
        return QJsonDocument(m_statusSnapshot ? m_statusSnapshot() : QJsonObject())
                   .toJson(QJsonDocument::Compact) +
               '\n';
    // The later copy learns where the window is now.
    const bool inTray = m_hiddenInTray && m_hiddenInTray();
    return (inTray ? InTrayAnswer : ShownAnswer) + '\n';
}

// Only the lines requestLine() and askForStatus() make are requests; any other text is not one
// of ours.
bool SingleInstance::actOn(const QByteArray &request) {
    if (request == StatusRequest) {
        // Only answered.
    } else if (request == ActivateRequest) {
        Q_EMIT activationRequested();
    } else if (request == ShowRequest) {
        Q_EMIT showRequested(QString());
    } else if (request.startsWith(ShowRequest + ' ')) {
        const QByteArray token = request.mid(ShowRequest.size() + 1);
        Q_EMIT showRequested(plausibleToken(token) ? QString::fromLatin1(token) : QString());
    } else {
        return false;
    }
    return true;
}
