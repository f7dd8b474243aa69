/*
 * Sends one request over a blocking socket and takes the raw answer apart by hand, so tests see
 * the headers and body bytes as they came. The request is built as one byte array, the answer is
 * collected until the connection ends, and then it is split at the first blank line. A reply whose
 * status is still -1 means that no connection or no usable status line was had.
 */
#include "HttpExchange.h"

#include <QHostAddress>
#include <QTcpSocket>

QByteArray HttpReply::header(const QByteArray &name) const {
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    // This is a null array, while a header sent without a value gives one that is empty; callers
    // use isNull() to check that a header is absent.
    return {};
}

int HttpReply::headerCount(const QByteArray &name) const {
    int count = 0;
    for (const auto &h : headers)
        count += h.first.compare(name, Qt::CaseInsensitive) == 0 ? 1 : 0;
    return count;
}

HttpReply HttpExchange::send(quint16 port, const QByteArray &method, const QByteArray &target,
                             const QByteArray &body) {
    HttpReply reply;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(10000))
        return reply;
    QByteArray request = method + ' ' + target + " HTTP/1.1\r\n";
    request += "Host: 127.0.0.1:" + QByteArray::number(port) + "\r\n";
    request += "Accept: text/html,text/xml,text/plain, */*\r\n";
    request += "User-Agent: Mozilla/4.0 (compatable; MSIE 6.0; Windows NT 5.1)\r\n";
    // What Qt's network access adds by itself; the service must not compress all the same.
    request += "Accept-Encoding: gzip, deflate\r\n";
    request += "Connection: close\r\n";
    if (method == "POST" || method == "PUT") {
        request += "Content-Type: application/x-www-form-urlencoded\r\n";
        request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    }
    request += "\r\n" + body;
    socket.write(request);

    QByteArray received;
    // The server's close ends the loop, either through the state or through a failed wait. A
    // server silent for 15 seconds ends it too, and what has arrived by then is still parsed.
    while (socket.state() == QAbstractSocket::ConnectedState) {
        if (!socket.waitForReadyRead(15000))
            break;
        received += socket.readAll();
    }
    // Bytes that came in together with the close can still be in the socket's buffer.
    received += socket.readAll();

    const qsizetype end = received.indexOf("\r\n\r\n");
    if (end < 0)
        return reply;
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() takes off
    // here and below.
    const QList<QByteArray> lines = received.left(end).split('\n');
    const QList<QByteArray> statusParts = lines.value(0).trimmed().split(' ');
    if (statusParts.size() < 2 || !statusParts[0].startsWith("HTTP/1."))
        return reply;
    reply.status = statusParts[1].toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            reply.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    reply.body = received.mid(end + 4);
    return reply;
}

HttpReply HttpExchange::post(quint16 port, const QByteArray &body) {
    return send(port, "POST", "/desktop/viewerv0.php", body);
}
