#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// What came back on the wire for one request.
struct HttpReply {
    int status = -1; // -1: no status line
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body; // every byte after the header block, up to the close

    // The value of the first header of that name (case-insensitive), or a null array.
    QByteArray header(const QByteArray &name) const;
    int headerCount(const QByteArray &name) const;
};

// One HTTP/1.1 request over a fresh loopback connection, written byte for byte as given, with
// the headers the desktop client sends ("Connection: close" added, so the server ends the
// connection after the response). Reads until the server closes the connection.
class HttpExchange {
public:
    static HttpReply send(quint16 port, const QByteArray &method, const QByteArray &target,
                          const QByteArray &body = {});
    // A POST of a form body to the viewer address.
    static HttpReply post(quint16 port, const QByteArray &body);
};
