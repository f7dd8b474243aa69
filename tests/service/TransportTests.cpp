/*
 * Composes and splits raw HTTP text for the transport tests, cutting requests at the blank line
 * after the headers, and imitates an open modal box with a nested event loop.
 */
#include "TransportTests.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

QByteArray gzippedBody() {
    return QByteArray::fromHex(
        "1f8b08000000000002ff55d2410a83300044d123e9ccd45a2178972edd5408a2d72f0a819f5566f75f42caf9"
        "fd1d5bddd752f76b1dcb701fcf16b6b183fdc29eb0dfd833f6077b61ab0bb32ca6c5b61817eb625eec8b0051"
        "600adcdd9d0253600a4c81293005a6c01484825090eef9290805a12014848250902618da3ff8035043e74011"
        "020000");
}

QByteArray head(const QByteArray &statusLine, const QList<QByteArray> &headerLines) {
    QByteArray out = statusLine + "\r\n";
    for (const QByteArray &line : headerLines)
        out += line + "\r\n";
    // This second line break makes the blank line that ends the headers.
    return out + "\r\n";
}

void runModalLoop(const std::function<bool()> &closedWhen) {
    const QDeadlineTimer deadline(5000);
    while (!closedWhen() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QEventLoop loop;
    // exec() returns when this timer quits the loop, so it must be started first.
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
}

QMap<QByteArray, QByteArray> headersOf(const QByteArray &request) {
    QMap<QByteArray, QByteArray> out;
    const QByteArray head = request.left(request.indexOf("\r\n\r\n"));
    const QList<QByteArray> lines = head.split('\n');
    // Index 0 is the request line; trimmed() removes the "\r" that splitting at '\n' leaves.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        out.insert(line.left(colon).toLower(), line.mid(colon + 1).trimmed());
    }
    return out;
}

QByteArray requestLineOf(const QByteArray &request) {
    return request.left(request.indexOf("\r\n"));
}

QByteArray bodyOf(const QByteArray &request) {
    // The request must already hold the blank line, whose four bytes are skipped.
    return request.mid(request.indexOf("\r\n\r\n") + 4);
}
