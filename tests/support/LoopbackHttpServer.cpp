/*
 * Reads requests off loopback sockets and plays back scripts as the answers. Bytes gather per
 * socket in m_pending until the head and its Content-Length body are complete; the request is then
 * recorded, a script chosen, and writeNext() sends its pieces. A script that does not close leaves
 * its socket in m_held for answerHeld(). Answers are sent from the event loop, so a test must keep
 * it running while it waits.
 */
#include "LoopbackHttpServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

LoopbackHttpServer::LoopbackHttpServer(QObject *parent)
    : LoopbackHttpServer(QHostAddress(QHostAddress::LocalHost), parent) {}

LoopbackHttpServer::LoopbackHttpServer(const QHostAddress &address, QObject *parent)
    : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::onNewConnection);
    // Port 0 lets the system pick a free port, which port() and url() then report; a server that
    // cannot listen ends the test program.
    if (!m_server.listen(address, 0))
        qFatal("loopback server: cannot listen: %s", qPrintable(m_server.errorString()));
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

void LoopbackHttpServer::script(const QByteArray &path, const Script &script) {
    m_scripts.insert(path, script);
}

void LoopbackHttpServer::scriptNext(const QByteArray &path, const Script &script) {
    m_queued[path] << script;
}

QByteArray LoopbackHttpServer::body(const QByteArray &request) {
    const qsizetype end = request.indexOf("\r\n\r\n");
    return end < 0 ? QByteArray() : request.mid(end + 4);
}

LoopbackHttpServer::Script LoopbackHttpServer::response(const QByteArray &statusLine,
                                                        const QList<QByteArray> &headerLines,
                                                        const QByteArray &body, bool withLength) {
    QByteArray head = statusLine + "\r\n";
    bool hasLength = false;
    for (const QByteArray &line : headerLines) {
        head += line + "\r\n";
        if (line.toLower().startsWith("content-length:"))
            hasLength = true;
    }
    // A length among the header lines wins, even a wrong one, so a test can announce 100 bytes and
    // send 10.
    if (withLength && !hasLength)
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    return Script{{head + body}, true};
}

QUrl LoopbackHttpServer::url(const QByteArray &path) const {
    return QUrl(
        QStringLiteral("http://%1:%2").arg(m_server.serverAddress().toString()).arg(port()) +
        QString::fromLatin1(path));
}

quint16 LoopbackHttpServer::closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void LoopbackHttpServer::onNewConnection() {
    // One newConnection signal may stand for several waiting sockets, so the queue is drained.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        m_pending.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_pending.remove(socket);
            // The socket is still emitting the signal that runs this, so it must not be deleted on
            // the spot.
            socket->deleteLater();
            ++closedConnections;
            Q_EMIT connectionClosed();
        });
    }
}

void LoopbackHttpServer::onReadyRead(QTcpSocket *socket) {
    QByteArray &buffer = m_pending[socket];
    buffer += socket->readAll();
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    qsizetype bodyLength = 0;
    for (const QByteArray &line : buffer.left(headEnd).split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.toLower().startsWith("content-length:"))
            bodyLength = trimmed.mid(15).trimmed().toLongLong();
    }
    // With a head that ends at 40 and "Content-Length: 5", the request is 40 + 4 + 5 = 49 bytes;
    // the 4 is the blank line's "\r\n\r\n".
    const qsizetype total = headEnd + 4 + bodyLength;
    if (buffer.size() < total)
        return;

    const QByteArray request = buffer.left(total);
    buffer.remove(0, total);
    requests << request;

    const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
    const QByteArray path = requestLine.value(1);
    // Queued scripts are used up one per request, while the standing script stays for the next
    // one.
    QList<Script> &queued = m_queued[path];
    const Script script =
        !queued.isEmpty()
            ? queued.takeFirst()
            : m_scripts.value(path, response("HTTP/1.1 404 Not Found", {"Content-Type: text/html"},
                                             "not here"));
    // Emitted once the request is recorded but before its answer is written, so a slot can already
    // read it from requests.
    Q_EMIT requestReceived();
    writeNext(socket, script, 0);
}

void LoopbackHttpServer::writeNext(QTcpSocket *socket, Script script, qsizetype index) {
    if (index < script.writes.size()) {
        socket->write(script.writes.at(index));
        socket->flush();
        // The socket may be deleted before the next turn; the guard is then null and the rest of
        // the script is dropped.
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(0, this, [this, guard, script, index] {
            if (guard)
                writeNext(guard, script, index + 1);
        });
        return;
    }
    if (script.close)
        socket->disconnectFromHost();
    else
        m_held << QPointer<QTcpSocket>(socket);
}

int LoopbackHttpServer::answerHeld(const QByteArray &data) {
    int answered = 0;
    // The exchange empties m_held first, so a held socket is answered at most once; those already
    // gone are skipped and not counted.
    for (const QPointer<QTcpSocket> &socket : std::exchange(m_held, {})) {
        if (!socket || socket->state() != QAbstractSocket::ConnectedState)
            continue;
        socket->write(data);
        socket->flush();
        socket->disconnectFromHost();
        ++answered;
    }
    return answered;
}
