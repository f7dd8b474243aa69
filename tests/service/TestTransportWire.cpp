/*
 * Drives the real HTTP transport against a scripted loopback server and checks both ends of the
 * exchange: the events the transport raises and the raw requests the server received. Typically a
 * test scripts an answer for a path, attaches an event log, fills in the settings, starts the
 * request and runs the event loop until the transport is idle; only then is the log compared, with
 * progress lines kept apart from outcome lines. Two tests deal with the connect time-out: one
 * where the handshake never completes, one where the answer is held back. The login test puts the
 * communicator form on top and checks the request it sends.
 */
#include "TestClass.h"
#include "TransportTests.h"

#include "service/NetworkHttpTransport.h"
#include "service/TCommunicatorForm.h"

#include "DialogsRecorder.h"
#include "RecordingCommunicatorOwner.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A listening socket whose queue of connections is full: the kernel drops further attempts to
// connect, so that a client waits for a handshake that never completes.
class FullListener {
public:
    // Port 0 in the zeroed address lets the kernel pick a free port, and getsockname writes the
    // chosen one back for the filler to connect to. A step that fails leaves m_port at 0, so a
    // test has to check the port before it relies on the listener.
    FullListener() {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // On Linux a backlog of 0 still leaves room for one finished connection, which is why one
        // more socket has to take that place.
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
            ::listen(m_listener, 0) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        // The one connection the queue holds.
        m_filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // This succeeds although nobody calls accept: the kernel completes the handshake by itself
        // and queues the connection. Since it is never accepted, the place stays taken while the
        // listener lives.
        if (::connect(m_filler, reinterpret_cast<sockaddr *>(&address), length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~FullListener() {
        ::close(m_filler);
        ::close(m_listener);
    }
    // The destructor closes both descriptors, so a copy would close the same numbers a second
    // time.
    FullListener(const FullListener &) = delete;
    FullListener &operator=(const FullListener &) = delete;

    quint16 port() const { return m_port; }

private:
    int m_listener = -1;
    int m_filler = -1;
    quint16 m_port = 0;
};

} // namespace

// The real transport against a loopback server that answers, and misbehaves, on purpose: the
// bytes on the wire, redirects, and the events of every outcome.
class TestTransportWire : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds its tests by private slot; the slot with the suffix _data fills the table, and
    // the slot without it then runs once per row.
    void outcomes_data();
    void outcomes();
    void redirects_data();
    void redirects();
    void connectionNeverMadeTimesOut();
    void slowAnswerIsNotCutByTheConnectTimeOut();
    void loginRequestOnTheWire();
    void getWithoutBody_data();
    void getWithoutBody();
};

// Each row streams its values in the order of the columns. Failing rows expect anyError first,
// then httpError if a status came with a complete answer, hostUnreachable if no usable response
// came, or nothing more if the body is at fault.
void TestTransportWire::outcomes_data() {
    using Script = LoopbackHttpServer::Script;
    QTest::addColumn<Script>("script");
    QTest::addColumn<bool>("refused");
    // The 30000 ms used in these rows is longer than the 10000 ms WAIT_IDLE allows, so the connect
    // time-out cannot be what ends a request here.
    QTest::addColumn<int>("connectTimeoutMs");
    QTest::addColumn<QStringList>("outcome");
    // Only a lower bound: how the bytes are grouped on arrival is up to the network stack, so an
    // exact number of pieces would make the test unstable.
    QTest::addColumn<int>("minimumPieces");

    auto respond = &LoopbackHttpServer::response;
    const QByteArray big(10240, 'x');
    Script pieces{{head("HTTP/1.1 200 OK",
                        {"Content-Type: text/xml", "Content-Length: 10240", "Connection: close"})}};
    // Ten writes of 1024 bytes add up to the 10240 declared in the head, which is a write of its
    // own.
    for (int i = 0; i < 10; ++i)
        pieces.writes << big.mid(i * 1024, 1024);

    QTest::newRow("200 text/xml") << respond("HTTP/1.1 200 OK", {"Content-Type: text/xml"},
                                             "<vantiro/>", true)
                                  << false << 30000
                                  << QStringList{"done [text/xml] 10 [<vantiro/>]"} << 1;
    QTest::newRow("200 without Content-Type")
        << respond("HTTP/1.1 200 OK", {}, "<vantiro/>", true) << false << 30000
        << QStringList{"done [] 10 [<vantiro/>]"} << 1;
    QTest::newRow("200 with a character set")
        << respond("HTTP/1.1 200 OK", {"Content-Type: text/xml; charset=utf-8"}, "<v/>", true)
        << false << 30000 << QStringList{"done [text/xml; charset=utf-8] 4 [<v/>]"} << 1;
    // Counts as success just like 200, whereas the 204 below is reported as an HTTP error although
    // it is a 2xx status too.
    QTest::newRow("206 partial content")
        << respond("HTTP/1.1 206 Partial Content", {"Content-Type: text/plain"}, "part", true)
        << false << 30000 << QStringList{"done [text/plain] 4 [part]"} << 1;
    QTest::newRow("404") << respond("HTTP/1.1 404 Not Found", {"Content-Type: text/html"},
                                    "missing", true)
                         << false << 30000 << QStringList{"anyError", "httpError 404 [missing]"}
                         << 1;
    QTest::newRow("500") << respond("HTTP/1.1 500 Internal Server Error",
                                    {"Content-Type: text/html"}, "oops", true)
                         << false << 30000 << QStringList{"anyError", "httpError 500 [oops]"} << 1;
    QTest::newRow("204 empty") << respond("HTTP/1.1 204 No Content", {}, "", false) << false
                               << 30000 << QStringList{"anyError", "httpError 204 []"} << 0;
    QTest::newRow("401 without a prompt")
        << respond("HTTP/1.1 401 Unauthorized", {"WWW-Authenticate: Basic realm=\"v\""}, "who",
                   true)
        << false << 30000 << QStringList{"anyError", "httpError 401 [who]"} << 1;
    // 10 of the 100 declared bytes arrive, so there is a progress event for them, but the
    // shortfall turns the end into anyError alone, without httpError or hostUnreachable.
    QTest::newRow("short body with Content-Length")
        << Script{{head("HTTP/1.1 200 OK", {"Content-Type: text/xml", "Content-Length: 100"}) +
                   "0123456789"}}
        << false << 30000 << QStringList{"anyError"} << 1;
    // Past the body limit: refused before any of it is read.
    QTest::newRow("Content-Length far beyond the body")
        << Script{{head("HTTP/1.1 200 OK",
                        {"Content-Type: text/xml", "Content-Length: 1000000000000000"}) +
                   "0123456789"}}
        << false << 30000 << QStringList{"anyError"} << 0;
    // With no declared length the closing of the connection marks the end of the body, so the 10
    // bytes count as all of it.
    QTest::newRow("body without Content-Length, then closed")
        << Script{{head("HTTP/1.1 200 OK", {"Content-Type: text/xml"}) + "0123456789"}} << false
        << 30000 << QStringList{"done [text/xml] 10 [0123456789]"} << 1;
    // The one chunk of 5 bytes is whole, but the zero-length chunk that should end the body is
    // missing. No Content-Length contradicts the 5 bytes, and the expected outcome is success.
    QTest::newRow("chunked body cut short")
        << Script{{head("HTTP/1.1 200 OK",
                        {"Content-Type: text/xml", "Transfer-Encoding: chunked"}) +
                   "5\r\n01234\r\n"}}
        << false << 30000 << QStringList{"done [text/xml] 5 [01234]"} << 1;
    // Bodies are asked for uncompressed; one the server compresses all the same is handed over
    // as it arrived, and its declared length still decides.
    const QByteArray gzipped = gzippedBody();
    const QList<QByteArray> gzipHead{"Content-Type: text/xml", "Content-Encoding: gzip",
                                     "Content-Length: " + QByteArray::number(gzipped.size())};
    // The log converts bodies with fromLatin1, so the row does the same for these binary bytes.
    // They go in with the last arg call, so that a "%1" or "%2" among them would not be taken for
    // a placeholder.
    QTest::newRow("compressed body")
        << Script{{head("HTTP/1.1 200 OK", gzipHead) + gzipped}} << false << 30000
        << QStringList{QString("done [text/xml] %1 [%2]")
                           .arg(gzipped.size())
                           .arg(QString::fromLatin1(gzipped))}
        << 1;
    // The head still declares the full compressed size, so the 60 bytes sent fall short of it and
    // the response fails like the uncompressed short body.
    QTest::newRow("compressed body cut short")
        << Script{{head("HTTP/1.1 200 OK", gzipHead) + gzipped.left(60)}} << false << 30000
        << QStringList{"anyError"} << 1;
    // At most 4096 bytes per piece makes 10240 / 4096 = 2.5, hence at least three pieces however
    // the writes are merged on the way.
    QTest::newRow("10 KB body in many small writes")
        << pieces << false << 30000
        << QStringList{"done [text/xml] 10240 [" + QString::fromLatin1(big) + "]"} << 3;
    // The script stays empty because the request goes to a closed port instead of to the server.
    QTest::newRow("connection refused")
        << Script{} << true << 30000 << QStringList{"anyError", "hostUnreachable"} << 0;
    QTest::newRow("closed without a response")
        << Script{{}, true} << false << 30000 << QStringList{"anyError", "hostUnreachable"} << 0;
    // Bytes do arrive here, but without a status code there is no HTTP answer to report, so the
    // outcome equals that of a connection closed without a response.
    QTest::newRow("status line without a number")
        << Script{{"HTTP/1.1 abc OK\r\nContent-Length: 2\r\n\r\nhi"}} << false << 30000
        << QStringList{"anyError", "hostUnreachable"} << 0;
}

void TestTransportWire::outcomes() {
    QFETCH(LoopbackHttpServer::Script, script);
    QFETCH(bool, refused);
    QFETCH(int, connectTimeoutMs);
    QFETCH(QStringList, outcome);
    QFETCH(int, minimumPieces);

    LoopbackHttpServer server;
    server.script(ViewerPath, script);
    NetworkHttpTransport http;
    TransportEventLog log(http);
    http.settings.url =
        refused
            ? QString("http://127.0.0.1:%1%2").arg(LoopbackHttpServer::closedPort()).arg(ViewerPath)
            : server.url(ViewerPath).toString();
    http.settings.postData = "&vda=1";
    http.settings.connectTimeoutMs = connectTimeoutMs;

    // The request counts as in flight until its last event has been handled.
    bool busyInside = true;
    // Runs inside every handler, the last one included, so a transport that went idle before
    // raising its final event would turn busyInside false for good.
    log.inside = [&](const QString &) { busyInside = busyInside && http.isBusy(); };

    http.StartRequest();
    // The request must still be running when StartRequest returns; its events come later, from the
    // event loop that WAIT_IDLE spins.
    QVERIFY(http.isBusy());
    WAIT_IDLE(http);

    QCOMPARE(log.outcome(), outcome);
    // A depth of 2 would mean that one event was raised while the handler of another was still
    // running.
    QCOMPARE(log.maxDepth, 1);
    // The flag starts out true and would stay so if no event came; the comparison of the outcome
    // above has already shown that at least one did.
    QVERIFY(busyInside);

    // Every piece of the body is at most 4096 bytes and followed by one progress event;
    // all of them come before the outcome.
    const QStringList progress = log.progress();
    QVERIFY2(progress.size() >= minimumPieces, qPrintable(progress.join('\n')));
    // If the first progress.size() lines are exactly the progress lines, none of them came after
    // an outcome line.
    QCOMPARE(log.lines.mid(0, progress.size()), progress);
    qint64 previous = 0;
    for (const QString &line : progress) {
        // The received count is the last word of the line, as in "progress [text/xml] 10240 4096".
        // Counting from the end keeps a content type with a space in it, such as "text/xml;
        // charset=utf-8", from shifting the field.
        const qint64 received = line.section(' ', -1).toLongLong();
        // The counts are running totals, so the difference is the size of one piece: 4096, 8192,
        // 10240 would be pieces of 4096, 4096 and 2048 bytes. A total that did not grow would be a
        // progress event without data.
        QVERIFY2(received > previous && received - previous <= 4096, qPrintable(line));
        previous = received;
    }
    // Takes the size out of a success line: "done [text/xml] 10 [<vantiro/>]" gives 10. Failure
    // lines do not match, so for them the last total is not compared with anything.
    const QRegularExpressionMatch done =
        QRegularExpression(R"(^done \[[^\]]*\] (\d+) )").match(outcome.first());
    if (done.hasMatch())
        QCOMPARE(previous, done.captured(1).toLongLong());
}

// Each row scripts what the redirect's target answers; the 302 itself is the same for both and
// must leave no trace in the outcome.
void TestTransportWire::redirects_data() {
    QTest::addColumn<LoopbackHttpServer::Script>("moved");
    QTest::addColumn<int>("connectTimeoutMs");
    QTest::addColumn<QStringList>("outcome");

    QTest::newRow("final response decides: success")
        << LoopbackHttpServer::response("HTTP/1.1 200 OK", {"Content-Type: text/xml"}, "<moved/>")
        << 30000 << QStringList{"done [text/xml] 8 [<moved/>]"};
    QTest::newRow("final response decides: error")
        << LoopbackHttpServer::response("HTTP/1.1 403 Forbidden", {}, "no") << 30000
        << QStringList{"anyError", "httpError 403 [no]"};
}

// Two requests have to reach the server: the POST to the first path, then a GET to the target,
// since the 302 turns the method around and the form data is not posted again.
void TestTransportWire::redirects() {
    QFETCH(LoopbackHttpServer::Script, moved);
    QFETCH(int, connectTimeoutMs);
    QFETCH(QStringList, outcome);

    LoopbackHttpServer server;
    server.script(ViewerPath,
                  LoopbackHttpServer::response(
                      "HTTP/1.1 302 Found",
                      {"Location: /desktop/moved.php", "Content-Type: text/html"}, "see there"));
    server.script("/desktop/moved.php", moved);
    NetworkHttpTransport http;
    TransportEventLog log(http);
    http.settings.url = server.url(ViewerPath).toString();
    http.settings.postData = "&vda=1";
    http.settings.connectTimeoutMs = connectTimeoutMs;

    http.StartRequest();
    WAIT_IDLE(http);

    QCOMPARE(log.outcome(), outcome);
    QCOMPARE(server.requests.size(), 2);
    QCOMPARE(requestLineOf(server.requests.at(0)),
             QByteArray("POST /desktop/viewerv0.php HTTP/1.1"));
    QCOMPARE(requestLineOf(server.requests.at(1)), QByteArray("GET /desktop/moved.php HTTP/1.1"));
}

void TestTransportWire::connectionNeverMadeTimesOut() {
    FullListener listener;
    // Port 0 means the listener could not be set up; going on would test some other failure to
    // connect.
    QVERIFY(listener.port() != 0);
    NetworkHttpTransport http;
    TransportEventLog log(http);
    http.settings.url = QString("http://127.0.0.1:%1%2").arg(listener.port()).arg(ViewerPath);
    http.settings.postData = "&vda=1";
    // Far below the 10 seconds WAIT_IDLE grants, so the transport's own limit has to end the
    // attempt; the kernel would go on repeating the handshake for longer than that.
    http.settings.connectTimeoutMs = 200;

    http.StartRequest();
    WAIT_IDLE(http);

    QCOMPARE(log.outcome(), (QStringList{"anyError", "hostUnreachable"}));
}

// Once the connection stands, a server that is slow to answer is the caller's to give up on.
void TestTransportWire::slowAnswerIsNotCutByTheConnectTimeOut() {
    LoopbackHttpServer server;
    // No writes and no closing: the server takes the request and holds it until answerHeld is
    // called below.
    server.script(ViewerPath, LoopbackHttpServer::Script{{}, false});
    NetworkHttpTransport http;
    TransportEventLog log(http);
    http.settings.url = server.url(ViewerPath).toString();
    http.settings.postData = "&vda=1";
    http.settings.connectTimeoutMs = 100;

    http.StartRequest();
    // Once the server has the request, the connection certainly stands, so the wait that follows
    // lies wholly after the connect phase.
    QTRY_COMPARE(server.requests.size(), 1);
    QTimer thriceTheTimeOut;
    thriceTheTimeOut.setSingleShot(true);
    // The spy exists before the timer starts, so the signal cannot be missed. Its wait runs the
    // event loop, which gives a connect timer left running by mistake the chance to fire.
    QSignalSpy passed(&thriceTheTimeOut, &QTimer::timeout);
    thriceTheTimeOut.start(300);
    QVERIFY(passed.wait());
    // After 300 ms against a limit of 100 ms the request is still open and no outcome has been
    // logged.
    QVERIFY(http.isBusy());
    QCOMPARE(log.outcome(), QStringList());

    const LoopbackHttpServer::Script late =
        LoopbackHttpServer::response("HTTP/1.1 200 OK", {"Content-Type: text/xml"}, "<late/>");
    // The result of 1 confirms that exactly one held request got the late answer.
    QCOMPARE(server.answerHeld(late.writes.first()), 1);
    WAIT_IDLE(http);
    QCOMPARE(log.outcome(), QStringList{"done [text/xml] 7 [<late/>]"});
}

void TestTransportWire::loginRequestOnTheWire() {
    LoopbackHttpServer server;
    server.script(ViewerPath, LoopbackHttpServer::response("HTTP/1.1 200 OK",
                                                           {"Content-Type: text/xml"}, "<a/>"));
    // Set before the form is built and, being declared earlier, restored only after the form is
    // gone, so the form sees the loopback address throughout.
    const ScopedBaseUrl base(server.url("/").toString().toLatin1());
    NetworkHttpTransport http;
    DialogsRecorder dialogs;
    RecordingCommunicatorOwner owner;
    TCommunicatorForm form(http, dialogs, owner);

    form.UserAction = 1;
    form.Login(QString::fromUtf8("zoë smith"), "p+w&1");
    WAIT_IDLE(http);

    QCOMPARE(server.requests.size(), 1);
    const QByteArray request = server.requests.first();
    // The ë travels as the single byte %EB, not as UTF-8's %C3%AB, and the space as %20 rather
    // than "+". The "+" and "&" of the password are escaped, since bare they would read as a space
    // and as the start of a new field.
    const QByteArray body = "&vda=1&ac=zo%EB%20smith&pw=p%2Bw%261&view=xml&action=login&slp=1";
    QCOMPARE(requestLineOf(request), QByteArray("POST /desktop/viewerv0.php HTTP/1.1"));
    QCOMPARE(bodyOf(request), body);

    // Names come back in lower case and QMap keeps its keys sorted, so the full list of names
    // compared below has to be in alphabetical order.
    const auto headers = headersOf(request);
    QCOMPARE(headers.value("host"), "127.0.0.1:" + QByteArray::number(server.port()));
    QCOMPARE(headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(headers.value("content-length"), QByteArray::number(body.size()));
    QCOMPARE(headers.value("accept"), QByteArray("text/html,text/xml,text/plain, */*"));
    QCOMPARE(headers.value("user-agent"),
             QByteArray("Mozilla/4.0 (compatable; MSIE 6.0; Windows NT 5.1)"));
    // Bodies uncompressed, so that their declared length can be checked.
    QCOMPARE(headers.value("accept-encoding"), QByteArray("identity"));
    // Besides these, only what Qt's HTTP layer always adds by itself: Connection (keep-alive)
    // and Accept-Language (from the locale). No Referer, no cookie, no authorisation, no
    // cache directive, nothing else of ours.
    QCOMPARE(headers.keys(),
             QList<QByteArray>({"accept", "accept-encoding", "accept-language", "connection",
                                "content-length", "content-type", "host", "user-agent"}));
    // The 4-byte body fits in one piece, which makes a single progress call ahead of the
    // completion.
    QCOMPARE(owner.calls, QStringList({"HTTPProgress", "HTTPDone"}));
}

void TestTransportWire::getWithoutBody_data() {
    using Headers = QList<std::pair<QByteArray, QByteArray>>;
    QTest::addColumn<Headers>("callersHeaders");
    QTest::addColumn<QMap<QByteArray, QByteArray>>("expected");

    // Keys are in lower case because headersOf lower-cases the names it reads from the request.
    const QMap<QByteArray, QByteArray> plain{
        {"accept", "*/*"}, {"accept-encoding", "identity"}, {"user-agent", "Agent"}};
    // No cache directive of the transport's own: a GET may be answered by a cache on the way.
    QTest::newRow("plain") << Headers{} << plain;
    QMap<QByteArray, QByteArray> noCache = plain;
    noCache.insert("cache-control", "no-cache");
    noCache.insert("pragma", "no-cache");
    QTest::newRow("with the caller's headers")
        << Headers{{"Cache-Control", "no-cache"}, {"Pragma", "no-cache"}} << noCache;
}

void TestTransportWire::getWithoutBody() {
    using Headers = QList<std::pair<QByteArray, QByteArray>>;
    QFETCH(Headers, callersHeaders);
    using HeaderMap = QMap<QByteArray, QByteArray>;
    // The alias is needed because the comma in the map's type would split the macro's arguments.
    QFETCH(HeaderMap, expected);

    LoopbackHttpServer server;
    server.script(ViewerPath, LoopbackHttpServer::response("HTTP/1.1 200 OK", {}, "ok"));
    NetworkHttpTransport http;
    TransportEventLog log(http);
    http.settings.url = server.url(ViewerPath).toString();
    http.settings.agent = "Agent";
    http.settings.acceptTypes = "*/*";
    http.settings.headers = callersHeaders;

    // No postData has been set, and that alone makes the request a GET without the two content
    // headers.
    http.StartRequest();
    WAIT_IDLE(http);

    QCOMPARE(server.requests.size(), 1);
    QCOMPARE(requestLineOf(server.requests.first()),
             QByteArray("GET /desktop/viewerv0.php HTTP/1.1"));
    const auto headers = headersOf(server.requests.first());
    QVERIFY(!headers.contains("content-type"));
    QVERIFY(!headers.contains("content-length"));
    // Besides Qt's own Host, Connection and Accept-Language.
    auto ours = headers;
    // Taking out Qt's own headers by name and comparing the rest whole means that an unexpected
    // extra header fails the test, not just a missing one.
    for (const char *qts : {"host", "connection", "accept-language"})
        ours.remove(qts);
    QCOMPARE(ours, expected);
    // The response carries no Content-Type, hence the empty brackets.
    QCOMPARE(log.outcome(), QStringList{"done [] 2 [ok]"});
}

// Q_OBJECT is used in a .cpp here, so the generated moc code has to be included at the end, where
// the class is already defined.
VANTIRO_TEST_CLASS(TestTransportWire)

#include "TestTransportWire.moc"
