#include "TestClass.h"
#include "TransportTests.h"

#include "service/NetworkHttpTransport.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

// Two addresses of the loopback block: as parts of a URL they are different hosts, yet both stay
// on this machine.
const QHostAddress FirstHost(QStringLiteral("127.0.0.1"));
const QHostAddress OtherHost(QStringLiteral("127.0.0.2"));
const QByteArray LoginBody = "&vda=1&ac=demo&pw=secret&view=xml&action=login&slp=1";

// A port that records the first bytes of every connection and then hangs up: where a TLS
// client shows its handshake.
class RawListener : public QObject {
public:
    // Listens on port 0, so the system picks a free port and several listeners can run side by
    // side.
    explicit RawListener(const QHostAddress &address) {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may find several connections waiting, so the queue is emptied.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                    received += socket->readAll();
                    // Ends the connection after the first bytes; otherwise a TLS client would wait
                    // for a reply that never comes.
                    socket->disconnectFromHost();
                });
            }
        });
        // Without a port no row could be judged, so a failure here ends the whole test program.
        if (!m_server.listen(address, 0))
            qFatal("raw listener: cannot listen: %s", qPrintable(m_server.errorString()));
    }
    QString address(const QString &scheme) const {
        return QStringLiteral("%1://%2:%3/desktop/moved.php")
            .arg(scheme, m_server.serverAddress().toString())
            .arg(m_server.serverPort());
    }
    // Bytes of all connections in one array, in order of arrival; empty means that no client sent
    // anything.
    QByteArray received;

private:
    QTcpServer m_server;
};

// Answers one request with a body of Offered bytes without a length, closed by the server at
// the end or chunked, written as fast as the connection takes it; counts what the client's side
// has taken off the connection so far.
class EndlessBodyServer : public QObject {
public:
    static constexpr qint64 Offered = 64 * 1024 * 1024;

    explicit EndlessBodyServer(bool chunked)
        : m_chunked(chunked) {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            m_socket = m_server.nextPendingConnection();
            m_socket->setParent(this);
            connect(m_socket, &QTcpSocket::readyRead, this, &EndlessBodyServer::onReadyRead);
            connect(m_socket, &QTcpSocket::bytesWritten, this, &EndlessBodyServer::onWritten);
            connect(m_socket, &QTcpSocket::disconnected, this, [this] { closed = true; });
        });
        if (!m_server.listen(QHostAddress::LocalHost, 0))
            qFatal("endless server: cannot listen: %s", qPrintable(m_server.errorString()));
    }
    QString url() const {
        return QStringLiteral("http://127.0.0.1:%1/desktop/viewerv0.php")
            .arg(m_server.serverPort());
    }
    // Body bytes handed to the system so far (at most the system's socket buffers more than the
    // client has read).
    qint64 taken = 0;
    bool closed = false;

private:
    void onReadyRead() {
        m_request += m_socket->readAll();
        if (m_answered || !m_request.contains("\r\n\r\n"))
            return;
        m_answered = true;
        m_socket->write(m_chunked ? "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n"
                                    "Transfer-Encoding: chunked\r\n\r\n"
                                  : "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n"
                                    "Connection: close\r\n\r\n");
        m_head = m_socket->bytesToWrite();
        writeMore();
    }
    void onWritten(qint64 bytes) {
        const qint64 fromHead = qMin(m_head, bytes);
        m_head -= fromHead;
        taken += bytes - fromHead;
        writeMore();
    }
    void writeMore() {
        const QByteArray block(64 * 1024, 'x');
        while (m_offered < Offered && m_socket->bytesToWrite() < 1024 * 1024) {
            m_socket->write(m_chunked ? "10000\r\n" + block + "\r\n" : block);
            m_offered += block.size();
        }
    }

    QTcpServer m_server;
    QTcpSocket *m_socket = nullptr;
    QByteArray m_request;
    bool m_chunked;
    bool m_answered = false;
    qint64 m_head = 0;
    qint64 m_offered = 0;
};

QByteArray movedTo(const QUrl &url) {
    return url.toString().toLatin1();
}

// For 307 this gives "HTTP/1.1 307 Moved". One reason phrase serves all statuses, since the number
// is what counts.
QByteArray statusLine(int status) {
    return "HTTP/1.1 " + QByteArray::number(status) + " Moved";
}

// A body of `size` bytes in writes of 4 KiB, the connection then kept open.
LoopbackHttpServer::Script flowingBody(const QByteArray &head, qsizetype size) {
    LoopbackHttpServer::Script script{{head}, false};
    // A size of 40 times 64 KiB, 2621440 bytes, makes 640 writes. The minimum shortens the last
    // write when size is no multiple of 4096.
    for (qsizetype sent = 0; sent < size; sent += 4096)
        script.writes << QByteArray(qMin<qsizetype>(4096, size - sent), 'x');
    return script;
}

// One chunk of a chunked body.
QByteArray chunk(const QByteArray &data) {
    // The size line is hexadecimal: 4096 bytes are announced as 1000. The chunk of size zero that
    // would end a body is not added here.
    return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
}

} // namespace

// The real transport against loopback servers on two loopback addresses: which redirections
// it follows, and bodies past their limit.
class TestTransportLimits : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void redirectMatrix_data();
    void redirectMatrix();
    void redirectLoopFails_data();
    void redirectLoopFails();
    void bodyLimit_data();
    void bodyLimit();
    void readAheadStaysBounded_data();
    void readAheadStaysBounded();
    void unreadableLengthFails_data();
    void unreadableLengthFails();
};

void TestTransportLimits::redirectMatrix_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("followed");

    // Whether a target is followed depends on the target alone: only the same scheme, host and
    // port, or the step from http to https on the same host, is allowed.
    const QList<std::pair<const char *, bool>> targets{
        {"same origin", true},    {"same origin, relative", true}, {"https upgrade", true},
        {"other host", false},    {"other port", false},           {"https on another host", false},
        {"scheme change", false},
    };
    // Five statuses by seven targets make 35 rows, with names such as "307, other host".
    for (const int status : {301, 302, 303, 307, 308})
        for (const auto &[target, followed] : targets)
            QTest::addRow("%d, %s", status, target) << status << QString(target) << followed;
}

void TestTransportLimits::redirectMatrix() {
    QFETCH(int, status);
    QFETCH(QString, target);
    QFETCH(bool, followed);

    // The request starts at service. The other four listeners stand where a redirection may point,
    // and each keeps what reaches it.
    LoopbackHttpServer service(FirstHost);
    LoopbackHttpServer otherHost(OtherHost);
    LoopbackHttpServer otherPort(FirstHost);
    RawListener tlsHere(FirstHost);
    RawListener tlsThere(OtherHost);
    const QByteArray movedPath = "/desktop/moved.php";
    // The relative target is a bare path, to be resolved against the first URL. The scheme change
    // keeps the service's own host and port, so that the scheme is the only difference.
    const QMap<QString, QByteArray> locations{
        {"same origin", movedTo(service.url(movedPath))},
        {"same origin, relative", movedPath},
        {"https upgrade", tlsHere.address("https").toLatin1()},
        {"other host", movedTo(otherHost.url(movedPath))},
        {"other port", movedTo(otherPort.url(movedPath))},
        {"https on another host", tlsThere.address("https").toLatin1()},
        {"scheme change", "ftp://127.0.0.1:" + QByteArray::number(service.port()) + movedPath},
    };
    const auto answer =
        LoopbackHttpServer::response("HTTP/1.1 200 OK", {"Content-Type: text/xml"}, "<moved/>");
    // All three servers know both paths. A redirection followed by mistake would therefore get a
    // proper answer and show up in that server's requests.
    for (LoopbackHttpServer *server : {&service, &otherHost, &otherPort}) {
        server->script(ViewerPath,
                       LoopbackHttpServer::response(
                           statusLine(status), {"Location: " + locations.value(target)}, "moved"));
        server->script(movedPath, answer);
    }

    NetworkHttpTransport http;
    TransportEventLog log(http);
    http.settings.url = service.url(ViewerPath).toString();
    http.settings.postData = LoginBody;
    http.StartRequest();
    WAIT_IDLE(http);

    QCOMPARE(requestLineOf(service.requests.value(0)),
             QByteArray("POST /desktop/viewerv0.php HTTP/1.1"));
    // Nothing at all reaches another service, least of all the password.
    QCOMPARE(otherHost.requests, QList<QByteArray>{});
    QCOMPARE(otherPort.requests, QList<QByteArray>{});
    QCOMPARE(tlsThere.received, QByteArray());
    // Holds for the upgrade row too, where the handshake arrives here: the password must not be
    // sent in the clear.
    QVERIFY(!tlsHere.received.contains("secret"));

    if (!followed) {
        // A transport error: the window shows "Connection to Vantiro failed.".
        QCOMPARE(log.outcome(), QStringList{"anyError"});
        // Only the original request was made; the refused target was not even tried on the same
        // server.
        QCOMPARE(service.requests.size(), 1);
        QCOMPARE(tlsHere.received, QByteArray());
    } else if (target == QLatin1String("https upgrade")) {
        // The same host over TLS: the handshake goes there (this listener speaks no TLS).
        QTRY_VERIFY(!tlsHere.received.isEmpty());
        // 0x16 is the record type of a TLS handshake, so the client really began TLS here and did
        // not send plain HTTP to the https address.
        QCOMPARE(tlsHere.received.at(0), '\x16');
        // The handshake cannot succeed, so how exactly the request fails is left open; it just
        // must not count as done.
        QVERIFY(!log.outcome().join(u' ').contains("done"));
    } else {
        QCOMPARE(log.outcome(), QStringList{"done [text/xml] 8 [<moved/>]"});
        // The redirected request and the one that followed it.
        QCOMPARE(service.requests.size(), 2);
        const QByteArray second = service.requests.at(1);
        // 307 and 308 repeat the request as it was; the others fetch the new address.
        if (status == 307 || status == 308) {
            QCOMPARE(requestLineOf(second), "POST " + movedPath + " HTTP/1.1");
            QCOMPARE(bodyOf(second), LoginBody);
        } else {
            // After 301, 302 and 303 the body is dropped along with the method, so the login data
            // is not sent a second time.
            QCOMPARE(requestLineOf(second), "GET " + movedPath + " HTTP/1.1");
            QCOMPARE(bodyOf(second), QByteArray());
        }
    }
}

void TestTransportLimits::redirectLoopFails_data() {
    QTest::addColumn<QByteArray>("movedTo");
    QTest::newRow("between two addresses") << QByteArray("/desktop/moved.php");
    QTest::newRow("to itself") << QByteArray(ViewerPath);
}

void TestTransportLimits::redirectLoopFails() {
    // Hides the helper function of the same name inside this test.
    QFETCH(QByteArray, movedTo);
    LoopbackHttpServer service;
    service.script(ViewerPath, LoopbackHttpServer::response("HTTP/1.1 302 Found",
                                                            {"Location: " + movedTo}, ""));
    // Closes the circle for the first row. In the second row the viewer path points to itself and
    // this script stays unused.
    service.script("/desktop/moved.php",
                   LoopbackHttpServer::response("HTTP/1.1 302 Found",
                                                {"Location: /desktop/viewerv0.php"}, ""));
    NetworkHttpTransport http;
    TransportEventLog log(http);
    http.settings.url = service.url(ViewerPath).toString();
    http.StartRequest();
    WAIT_IDLE(http);

    QCOMPARE(log.outcome(), QStringList{"anyError"});
    // It ends: after 20 redirections, or earlier or a little later where Qt 6.4 handles a
    // redirection to the very same address itself (ending it with a status of 100, which
    // counts as a transport error too).
    QVERIFY2(service.requests.size() >= 2 && service.requests.size() <= 51,
             qPrintable(QString::number(service.requests.size())));
}

void TestTransportLimits::bodyLimit_data() {
    QTest::addColumn<LoopbackHttpServer::Script>("script");
    QTest::addColumn<bool>("handlerTakesBody");
    QTest::addColumn<QStringList>("outcome");

    // Has to equal the bodyLimit that the test function sets, or the rows at the limit and one
    // byte past it lose their meaning.
    constexpr qint64 Limit = 64 * 1024;
    const QByteArray atLimit(Limit, 'x');
    // An empty length leaves the Content-Length line out, so that the client cannot know the size
    // beforehand.
    const auto xml = [](const QByteArray &length) {
        QList<QByteArray> lines{"Content-Type: text/xml"};
        if (!length.isEmpty())
            lines << "Content-Length: " + length;
        return head("HTTP/1.1 200 OK", lines);
    };
    // Only %1 is filled here, with 65536. Each row puts the expected body, or an empty string,
    // into the remaining %2.
    const QString whole = QStringLiteral("done [text/xml] %1 [%2]").arg(Limit);

    QTest::newRow("at the limit") << LoopbackHttpServer::response(
                                         "HTTP/1.1 200 OK", {"Content-Type: text/xml"}, atLimit)
                                  << false << QStringList{whole.arg(QString::fromLatin1(atLimit))};
    // A body taken by the handler is not collected as well: the event still counts 65536 bytes,
    // but its text is empty.
    QTest::newRow("at the limit, taken piece by piece")
        << LoopbackHttpServer::response("HTTP/1.1 200 OK", {"Content-Type: text/xml"}, atLimit)
        << true << QStringList{whole.arg(QString())};
    // The headers are all that ever arrives and the connection stays open, so the declared length
    // alone has to end the request.
    QTest::newRow("declared past the limit, nothing sent")
        << LoopbackHttpServer::Script{{xml("1073741824")}, false} << false
        << QStringList{"anyError"};
    QTest::newRow("declared past the limit, sent")
        << flowingBody(xml(QByteArray::number(40 * Limit)), 40 * Limit) << true
        << QStringList{"anyError"};
    // 65536 bytes pass, the 65537th does not. The server closes properly afterwards, which would
    // otherwise make this a complete body.
    QTest::newRow("without a length, one byte too many")
        << LoopbackHttpServer::Script{{xml({}), atLimit, "y"}, true} << false
        << QStringList{"anyError"};
    QTest::newRow("endless") << flowingBody(xml({}), 40 * Limit) << false
                             << QStringList{"anyError"};
    QTest::newRow("endless, taken piece by piece")
        << flowingBody(xml({}), 40 * Limit) << true << QStringList{"anyError"};
    // 40 chunks of 4096 bytes are 163840. Sixteen of them reach the limit exactly and the
    // seventeenth crosses it, with no declared length to warn of it.
    LoopbackHttpServer::Script chunked{
        {head("HTTP/1.1 200 OK", {"Content-Type: text/xml", "Transfer-Encoding: chunked"})}, false};
    for (int i = 0; i < 40; ++i)
        chunked.writes << chunk(QByteArray(4096, 'c'));
    QTest::newRow("chunked past the limit") << chunked << false << QStringList{"anyError"};
    // A short error body is reported with its status; past the limit the any-error event stands
    // alone.
    QTest::newRow("error body past the limit")
        << flowingBody(head("HTTP/1.1 500 Oops", {}), 40 * Limit) << false
        << QStringList{"anyError"};
}

void TestTransportLimits::bodyLimit() {
    QFETCH(LoopbackHttpServer::Script, script);
    QFETCH(bool, handlerTakesBody);
    QFETCH(QStringList, outcome);

    LoopbackHttpServer server;
    server.script(ViewerPath, script);
    NetworkHttpTransport http;
    TransportEventLog log(http);
    qint64 taken = 0;
    // The return value decides whether the body goes to OnBodyPiece or is collected for the final
    // event.
    http.events.OnBodyStart = [&](const QByteArray &) { return handlerTakesBody; };
    http.events.OnBodyPiece = [&](QByteArrayView piece) { taken += piece.size(); };
    http.settings.url = server.url(ViewerPath).toString();
    http.settings.bodyLimit = 64 * 1024;
    http.StartRequest();
    WAIT_IDLE(http);

    QCOMPARE(log.outcome(), outcome);
    // Also holds for the rows that fail: the handler must not have been given bytes beyond the
    // limit before the request was ended.
    QVERIFY2(taken <= http.settings.bodyLimit, qPrintable(QString::number(taken)));
    const QStringList progress = log.progress();
    if (!progress.isEmpty()) {
        // The last field of a progress line is the number of bytes so far, as in "progress [] 6
        // 6". The numbers grow, so checking the last line covers the others.
        const qint64 received = progress.last().section(u' ', -1).toLongLong();
        QVERIFY2(received <= http.settings.bodyLimit, qPrintable(progress.last()));
    }
    // The transport hangs up at once: the server sees the connection end.
    QTRY_COMPARE(server.closedConnections, 1);
}

void TestTransportLimits::readAheadStaysBounded_data() {
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<QByteArray>("postData");
    QTest::newRow("closed by the server, GET") << false << QByteArray();
    QTest::newRow("closed by the server, POST") << false << LoginBody;
    QTest::newRow("chunked, GET") << true << QByteArray();
    QTest::newRow("chunked, POST") << true << LoginBody;
}

// While a handler holds the transport (a modal box), Qt reads no more than its bounded read
// buffer off the connection, whatever the framing; afterwards the limit ends the request.
void TestTransportLimits::readAheadStaysBounded() {
    QFETCH(bool, chunked);
    QFETCH(QByteArray, postData);

    EndlessBodyServer server(chunked);
    NetworkHttpTransport http;
    TransportEventLog log(http);
    qint64 takenWhileHeld = -1;
    log.inside = [&](const QString &event) {
        if (event != QLatin1String("progress") || takenWhileHeld >= 0)
            return;
        // A modal box: where Qt's read-ahead is unbounded, all of the body is taken within
        // moments.
        (void)QTest::qWaitFor([&] { return server.taken >= EndlessBodyServer::Offered; }, 2000);
        takenWhileHeld = server.taken;
    };
    http.settings.url = server.url();
    http.settings.postData = postData;
    http.settings.bodyLimit = 1024 * 1024;
    http.StartRequest();
    WAIT_IDLE(http);

    QCOMPARE(log.outcome(), QStringList{"anyError"});
    // The read buffer, and what the system's socket buffers on both sides hold.
    QVERIFY2(takenWhileHeld >= 0 && takenWhileHeld < 24 * 1024 * 1024,
             qPrintable(QString::number(takenWhileHeld)));
    const qint64 received = log.progress().last().section(u' ', -1).toLongLong();
    QVERIFY2(received <= http.settings.bodyLimit, qPrintable(log.progress().last()));
    QTRY_VERIFY(server.closed);
}

void TestTransportLimits::unreadableLengthFails_data() {
    QTest::addColumn<QByteArray>("statusLine");
    QTest::addColumn<QList<QByteArray>>("lengthLines");
    QTest::addColumn<QStringList>("outcome");

    const QStringList failed{"anyError"};
    const QByteArray ok = "HTTP/1.1 200 OK";
    QTest::newRow("negative") << ok << QList<QByteArray>{"Content-Length: -5"} << failed;
    QTest::newRow("two values") << ok << QList<QByteArray>{"Content-Length: 4", "Content-Length: 9"}
                                << failed;
    QTest::newRow("two values in one line")
        << ok << QList<QByteArray>{"Content-Length: 4, 9"} << failed;
    QTest::newRow("garbage") << ok << QList<QByteArray>{"Content-Length: four"} << failed;
    QTest::newRow("digits and garbage") << ok << QList<QByteArray>{"Content-Length: 4x"} << failed;
    QTest::newRow("signed") << ok << QList<QByteArray>{"Content-Length: +4"} << failed;
    QTest::newRow("hexadecimal") << ok << QList<QByteArray>{"Content-Length: 0x4"} << failed;
    QTest::newRow("past 64 bits") << ok << QList<QByteArray>{"Content-Length: 99999999999999999999"}
                                  << failed;
    QTest::newRow("on an error status") << QByteArray("HTTP/1.1 404 Not Found")
                                        << QList<QByteArray>{"Content-Length: -5"} << failed;
    // What HTTP lets a recipient take as one length.
    QTest::newRow("one value repeated")
        << ok << QList<QByteArray>{"Content-Length: 4", "Content-Length: 4"}
        << QStringList{"done [text/xml] 4 [<a/>]"};
    QTest::newRow("blanks around") << ok << QList<QByteArray>{"Content-Length: \t 4 "}
                                   << QStringList{"done [text/xml] 4 [<a/>]"};
}

// The server's bytes exactly as given: a length that cannot be read is a transport error, never
// taken for a missing one.
void TestTransportLimits::unreadableLengthFails() {
    QFETCH(QByteArray, statusLine);
    QFETCH(QList<QByteArray>, lengthLines);
    QFETCH(QStringList, outcome);

    LoopbackHttpServer server;
    server.script(
        ViewerPath,
        LoopbackHttpServer::response(
            statusLine, QList<QByteArray>{"Content-Type: text/xml"} + lengthLines, "<a/>"));
    NetworkHttpTransport http;
    TransportEventLog log(http);
    http.settings.url = server.url(ViewerPath).toString();
    http.settings.postData = LoginBody;
    http.StartRequest();
    WAIT_IDLE(http);

    QCOMPARE(log.outcome(), outcome);
}

VANTIRO_TEST_CLASS(TestTransportLimits)

#include "TestTransportLimits.moc"
