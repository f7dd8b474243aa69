#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// An HTTP server on a loopback port of its own that answers each path with a scripted
// exchange, on purpose also a broken one, and records every request exactly as it arrived.
class LoopbackHttpServer : public QObject {
    Q_OBJECT

public:
    // What the server does once a request to a path has arrived in full.
    struct Script {
        // Written one after the other, each in its own turn of the event loop.
        QList<QByteArray> writes;
        // After the last write: close the connection (false: keep it open and say nothing
        // more, until the client closes it).
        bool close = true;
    };

    // address: a loopback address of 127.0.0.0/8 (a second one stands for another host).
    explicit LoopbackHttpServer(QObject *parent = nullptr);
    explicit LoopbackHttpServer(const QHostAddress &address, QObject *parent = nullptr);
    ~LoopbackHttpServer() override;

    // Every path not scripted gets a 404.
    void script(const QByteArray &path, const Script &script);
    // Answers the next request to path with script, before the path's standing script;
    // several queue up in order.
    void scriptNext(const QByteArray &path, const Script &script);
    // Writes data to every connection whose script kept it open and silent, then closes
    // them; the number of connections answered.
    int answerHeld(const QByteArray &data);
    // The body of a recorded request.
    static QByteArray body(const QByteArray &request);
    // A complete response: status line, the given header lines, Content-Length unless a
    // header line gives one or `withLength` is false, the body, then the connection closes.
    static Script response(const QByteArray &statusLine, const QList<QByteArray> &headerLines,
                           const QByteArray &body, bool withLength = true);

    QUrl url(const QByteArray &path) const;
    quint16 port() const { return m_server.serverPort(); }

    // Every request received in full, oldest first, byte for byte.
    QList<QByteArray> requests;
    // Connections that have ended, whichever side closed them.
    int closedConnections = 0;

    // A loopback port where nothing listens (connections to it are refused).
    static quint16 closedPort();

Q_SIGNALS:
    void requestReceived();
    void connectionClosed();

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void writeNext(QTcpSocket *socket, Script script, qsizetype index);

    QTcpServer m_server;
    QHash<QByteArray, Script> m_scripts;
    QHash<QByteArray, QList<Script>> m_queued;
    QList<QPointer<QTcpSocket>> m_held;
    QHash<QTcpSocket *, QByteArray> m_pending;
};
