/*
 * Runs NetworkHttpTransport against a scripted HTTP server on the loopback address and checks
 * which events it raises, in which order and with what content. The usual path is a script for the
 * server, settings for the transport, StartRequest, then waiting in the event loop until the
 * transport is idle, and finally comparing the EventLog lines. Further tests abort, replace, throw
 * or open a nested loop from inside a handler, or destroy the transport in flight. Two tests put
 * TCommunicatorForm on top of the transport to check the login request and the failure boxes.
 * These two change VANTIRO_BASE_URL, which init and cleanup save and restore around each test.
 */
#include "TestNetworkHttpTransport.h"

#include "DialogsRecorder.h"
#include "LoopbackHttpServer.h"
#include "RecordingCommunicatorOwner.h"
#include "service/NetworkHttpTransport.h"
#include "service/TCommunicatorForm.h"

#include "BuildConfig.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>
#include <stdexcept>

// The data tables hold scripts as test columns, and those need a registered metatype. The macro
// specialises a Qt template, so it has to stay outside the unnamed namespace.
Q_DECLARE_METATYPE(LoopbackHttpServer::Script)

namespace {

// The service client builds this path itself from its base address, so the tests that go through
// TCommunicatorForm must script exactly this one.
constexpr char ViewerPath[] = "/desktop/viewerv0.php";

// Records the transport's events as lines of text, in order:
//   "progress [content type] declared received", "done [content type] size [body]",
//   "anyError", "httpError code [body]", "hostUnreachable".
// `inside` runs within every handler after the line is written, to act from there.
struct EventLog {
    // Handlers write here before anything else happens, so the list also shows how far a request
    // got when `inside` aborted or threw.
    QStringList lines;
    // Number of handlers running at this moment. It goes above 1 when an event is delivered while
    // an earlier handler is still inside a nested event loop.
    int depth = 0;
    // Highest depth seen: 1 means no event interrupted another one's handler, 2 that one arrived
    // while a handler was still running.
    int maxDepth = 0;
    std::function<void(const QString &event)> inside;

    // The handlers capture `this`, so the log must stay where it is and live for as long as the
    // transport can raise events. The tests therefore create it after the transport and do not
    // copy it.
    explicit EventLog(HttpTransport &http) {
        http.events.OnProgress = [this](const QByteArray &type, qint64 declared, qint64 read) {
            handle("progress", QString("progress [%1] %2 %3")
                                   .arg(QString::fromLatin1(type))
                                   .arg(declared)
                                   .arg(read));
        };
        http.events.OnDone = [this](const QByteArray &type, qint64 size, const QByteArray &body) {
            handle("done", QString("done [%1] %2 [%3]")
                               .arg(QString::fromLatin1(type))
                               .arg(size)
                               .arg(QString::fromLatin1(body)));
        };
        http.events.OnAnyError = [this] { handle("anyError", "anyError"); };
        http.events.OnHTTPError = [this](int code, const QByteArray &body) {
            handle("httpError",
                   QString("httpError %1 [%2]").arg(code).arg(QString::fromLatin1(body)));
        };
        http.events.OnHostUnreachable = [this] { handle("hostUnreachable", "hostUnreachable"); };
    }

    // The line is added before `inside` runs, so a callback that looks at lines.size() already
    // counts its own event: during the first event the size is 1.
    void handle(const QString &event, const QString &line) {
        lines << line;
        maxDepth = std::max(maxDepth, ++depth);
        // Leaves the depth right even when `inside` throws.
        struct Leave {
            int &depth;
            ~Leave() { --depth; }
        } leave{depth};
        // An exception thrown here leaves through the transport's event call; handlerErrors relies
        // on that to make a handler fail.
        if (inside)
            inside(event);
    }

    QStringList progress() const { return lines.filter(QRegularExpression("^progress ")); }
    // Keeps everything except progress lines, in order. How many progress events a body causes
    // depends on how it arrives, so the tables compare this part exactly and the progress
    // separately.
    QStringList outcome() const {
        QStringList out;
        for (const QString &line : lines)
            if (!line.startsWith("progress "))
                out << line;
        return out;
    }
};

// "<vantiro><row>0</row><row>1</row>...<row>39</row></vantiro>" compressed with gzip.
QByteArray gzippedBody() {
    // The tests do not unpack these bytes; they compare them as received. The declared length is
    // taken from their count, so it follows if the data changes.
    return QByteArray::fromHex(
        "1f8b08000000000002ff55d2410a83300044d123e9ccd45a2178972edd5408a2d72f0a819f5566f75f42caf9"
        "fd1d5bddd752f76b1dcb701fcf16b6b183fdc29eb0dfd833f6077b61ab0bb32ca6c5b61817eb625eec8b0051"
        "600adcdd9d0253600a4c81293005a6c01484825090eef9290805a12014848250902618da3ff8035043e74011"
        "020000");
}

// Gives the status line, the header lines and the blank line that ends them, but adds no length
// and no body. That lets a script declare one length and send another, for example
// "Content-Length: 100" followed by 10 bytes.
QByteArray head(const QByteArray &statusLine, const QList<QByteArray> &headerLines) {
    QByteArray out = statusLine + "\r\n";
    for (const QByteArray &line : headerLines)
        out += line + "\r\n";
    return out + "\r\n";
}

// A modal box: a nested event loop that runs until `closedWhen` says the user would close it
// (at most five seconds), and a moment longer.
void runModalLoop(const std::function<bool()> &closedWhen = [] { return true; }) {
    // When the five seconds run out the loop simply ends without reporting it; the caller's later
    // comparisons have to show that something was missing.
    const QDeadlineTimer deadline(5000);
    while (!closedWhen() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // An event that should have been held back gets another 20 ms to turn up inside the box, where
    // it would raise maxDepth. With the default condition this is the whole life of the box.
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
}

// Header lines of a raw request, by lower-case name.
QMap<QByteArray, QByteArray> headersOf(const QByteArray &request) {
    QMap<QByteArray, QByteArray> out;
    const QByteArray head = request.left(request.indexOf("\r\n\r\n"));
    // Splitting at '\n' leaves a '\r' at the end of each line, which trimmed() removes below.
    const QList<QByteArray> lines = head.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        // A header sent twice leaves one entry, the later value, so a comparison of the keys does
        // not reveal duplicates.
        out.insert(line.left(colon).toLower(), line.mid(colon + 1).trimmed());
    }
    return out;
}

QByteArray requestLineOf(const QByteArray &request) {
    return request.left(request.indexOf("\r\n"));
}

// Skips the four bytes of the blank line, "\r\n\r\n". The request must contain that blank line,
// otherwise the position is meaningless.
QByteArray bodyOf(const QByteArray &request) {
    return request.mid(request.indexOf("\r\n\r\n") + 4);
}

// A request has ended, and all its events have been handled, once the transport is idle.
#define WAIT_IDLE(http) QTRY_VERIFY_WITH_TIMEOUT(!(http).isBusy(), 10000)

} // namespace

// QtTest calls this before each test function and, for tests with a table, before each row.
void TestNetworkHttpTransport::init() {
    // Asked separately because qgetenv returns an empty array both for a variable that is unset
    // and for one that is set but empty; cleanup has to tell them apart.
    m_hadBaseUrl = qEnvironmentVariableIsSet("VANTIRO_BASE_URL");
    m_savedBaseUrl = qgetenv("VANTIRO_BASE_URL");
}

// Also runs when the test failed, so a base address that points at a server already gone does not
// reach the next test.
void TestNetworkHttpTransport::cleanup() {
    if (m_hadBaseUrl)
        qputenv("VANTIRO_BASE_URL", m_savedBaseUrl);
    else
        qunsetenv("VANTIRO_BASE_URL");
}

// One row per kind of response. `outcome` lists the expected events without progress, and
// `minimumPieces` is only a lower bound for progress events, since the network may split a body
// further.
void TestNetworkHttpTransport::outcomes_data() {
    using Script = LoopbackHttpServer::Script;
    QTest::addColumn<Script>("script");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<int>("connectTimeoutMs");
    QTest::addColumn<QStringList>("outcome");
    QTest::addColumn<int>("minimumPieces");

    // Default arguments do not apply to calls through a function pointer, so each row using
    // `respond` spells out the fourth argument that direct calls to response() may omit.
    auto respond = &LoopbackHttpServer::response;
    const QByteArray big(10240, 'x');
    // A script is a list of writes and a flag for whether the server closes the connection
    // afterwards. The head is the first write here, and the loop adds ten of 1024 bytes, together
    // the declared 10240.
    Script pieces{{head("HTTP/1.1 200 OK",
                        {"Content-Type: text/xml", "Content-Length: 10240", "Connection: close"})}};
    for (int i = 0; i < 10; ++i)
        pieces.writes << big.mid(i * 1024, 1024);

    QTest::newRow("200 text/xml") << respond("HTTP/1.1 200 OK", {"Content-Type: text/xml"},
                                             "<vantiro/>", true)
                                  << false << 30000
                                  << QStringList{"done [text/xml] 10 [<vantiro/>]"} << 1;
    // A missing type is reported as an empty one and does not turn the response into a failure.
    QTest::newRow("200 without Content-Type")
        << respond("HTTP/1.1 200 OK", {}, "<vantiro/>", true) << false << 30000
        << QStringList{"done [] 10 [<vantiro/>]"} << 1;
    // The header value is handed on whole, parameters included, so a handler that wants the bare
    // type must cut it off itself.
    QTest::newRow("200 with a character set")
        << respond("HTTP/1.1 200 OK", {"Content-Type: text/xml; charset=utf-8"}, "<v/>", true)
        << false << 30000 << QStringList{"done [text/xml; charset=utf-8] 4 [<v/>]"} << 1;
    QTest::newRow("206 partial content")
        << respond("HTTP/1.1 206 Partial Content", {"Content-Type: text/plain"}, "part", true)
        << false << 30000 << QStringList{"done [text/plain] 4 [part]"} << 1;
    // An HTTP failure raises two events, the general one first and then the one with code and
    // body. The body is still read, hence at least one progress event.
    QTest::newRow("404") << respond("HTTP/1.1 404 Not Found", {"Content-Type: text/html"},
                                    "missing", true)
                         << false << 30000 << QStringList{"anyError", "httpError 404 [missing]"}
                         << 1;
    QTest::newRow("500") << respond("HTTP/1.1 500 Internal Server Error",
                                    {"Content-Type: text/html"}, "oops", true)
                         << false << 30000 << QStringList{"anyError", "httpError 500 [oops]"} << 1;
    // A 2xx status alone is not success: a response without content is reported as an HTTP error,
    // with code 204 and an empty body. No body means no progress event either.
    QTest::newRow("204 empty") << respond("HTTP/1.1 204 No Content", {}, "", false) << false
                               << 30000 << QStringList{"anyError", "httpError 204 []"} << 0;
    // The server's challenge must not lead to a question for a user name or a second attempt; the
    // 401 goes to the handlers like other error codes.
    QTest::newRow("401 without a prompt")
        << respond("HTTP/1.1 401 Unauthorized", {"WWW-Authenticate: Basic realm=\"v\""}, "who",
                   true)
        << false << 30000 << QStringList{"anyError", "httpError 401 [who]"} << 1;
    // 10 of 100 declared bytes arrive before the connection closes. The status was good and the
    // host was reached, so the general error stands alone, without a code or hostUnreachable.
    QTest::newRow("short body with Content-Length")
        << Script{{head("HTTP/1.1 200 OK", {"Content-Type: text/xml", "Content-Length: 100"}) +
                   "0123456789"}}
        << false << 30000 << QStringList{"anyError"} << 1;
    // This length does not fit in 32 bits. It has to be compared as a 64-bit number, so that 10
    // received bytes still count as too few.
    QTest::newRow("Content-Length far beyond the body")
        << Script{{head("HTTP/1.1 200 OK",
                        {"Content-Type: text/xml", "Content-Length: 1000000000000000"}) +
                   "0123456789"}}
        << false << 30000 << QStringList{"anyError"} << 1;
    // With no declared length, closing the connection is the regular end of the body, so the same
    // 10 bytes now count as done.
    QTest::newRow("body without Content-Length, then closed")
        << Script{{head("HTTP/1.1 200 OK", {"Content-Type: text/xml"}) + "0123456789"}} << false
        << 30000 << QStringList{"done [text/xml] 10 [0123456789]"} << 1;
    // The closing zero-length chunk is missing, yet the expected result is done with the 5 bytes
    // received: there is no declared length to measure them against.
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
    // The expected size is that of the compressed bytes. fromLatin1 maps each byte to one
    // character, so the binary body can be compared as text.
    QTest::newRow("compressed body")
        << Script{{head("HTTP/1.1 200 OK", gzipHead) + gzipped}} << false << 30000
        << QStringList{QString("done [text/xml] %1 [%2]")
                           .arg(gzipped.size())
                           .arg(QString::fromLatin1(gzipped))}
        << 1;
    QTest::newRow("compressed body cut short")
        << Script{{head("HTTP/1.1 200 OK", gzipHead) + gzipped.left(60)}} << false << 30000
        << QStringList{"anyError"} << 1;
    // A progress event covers at most 4096 bytes, so 10240 bytes need at least three: 4096 + 4096
    // + 2048.
    QTest::newRow("10 KB body in many small writes")
        << pieces << false << 30000
        << QStringList{"done [text/xml] 10240 [" + QString::fromLatin1(big) + "]"} << 3;
    // The script stays empty because the URL leads to a closed port and the server is not
    // contacted at all.
    QTest::newRow("connection refused")
        << Script{} << true << 30000 << QStringList{"anyError", "hostUnreachable"} << 0;
    // The server accepts the request, sends nothing and keeps the connection open. The time-out of
    // 300 ms is what ends the request, and it counts as an unreachable host.
    QTest::newRow("no response within the connect time-out")
        << Script{{}, false} << false << 300 << QStringList{"anyError", "hostUnreachable"} << 0;
    QTest::newRow("closed without a response")
        << Script{{}, true} << false << 30000 << QStringList{"anyError", "hostUnreachable"} << 0;
    // Bytes did arrive, but without a readable status there is no response code to report, so this
    // ends like a host that never answered.
    QTest::newRow("status line without a number")
        << Script{{"HTTP/1.1 abc OK\r\nContent-Length: 2\r\n\r\nhi"}} << false << 30000
        << QStringList{"anyError", "hostUnreachable"} << 0;
}

// Runs one request per row and checks the exact outcome, that no handler was interrupted, and that
// the progress events add up.
void TestNetworkHttpTransport::outcomes() {
    QFETCH(LoopbackHttpServer::Script, script);
    QFETCH(bool, refused);
    QFETCH(int, connectTimeoutMs);
    QFETCH(QStringList, outcome);
    QFETCH(int, minimumPieces);

    LoopbackHttpServer server;
    server.script(ViewerPath, script);
    NetworkHttpTransport http;
    EventLog log(http);
    http.settings.url =
        refused
            ? QString("http://127.0.0.1:%1%2").arg(LoopbackHttpServer::closedPort()).arg(ViewerPath)
            : server.url(ViewerPath).toString();
    http.settings.postData = "&vda=1";
    http.settings.connectTimeoutMs = connectTimeoutMs;

    // The request counts as in flight until its last event has been handled.
    bool busyInside = true;
    // Once false it stays false, so a single handler that finds the transport idle is enough to
    // fail the check below.
    log.inside = [&](const QString &) { busyInside = busyInside && http.isBusy(); };

    http.StartRequest();
    // StartRequest returns while the request is in flight; its events arrive later, from the event
    // loop that WAIT_IDLE runs.
    QVERIFY(http.isBusy());
    WAIT_IDLE(http);

    QCOMPARE(log.outcome(), outcome);
    QCOMPARE(log.maxDepth, 1);
    QVERIFY(busyInside);

    // Every piece of the body is at most 4096 bytes and followed by one progress event;
    // all of them come before the outcome.
    const QStringList progress = log.progress();
    QVERIFY2(progress.size() >= minimumPieces, qPrintable(progress.join('\n')));
    // If a progress event came after the outcome, the first lines of the log would differ from the
    // filtered list.
    QCOMPARE(log.lines.mid(0, progress.size()), progress);
    qint64 previous = 0;
    for (const QString &line : progress) {
        // The received count is the last field of the line. It is a running total: 10240 bytes in
        // full pieces give 4096, 8192 and 10240, steps of 4096, 4096 and 2048.
        const qint64 received = line.section(' ', -1).toLongLong();
        QVERIFY2(received > previous && received - previous <= 4096, qPrintable(line));
        previous = received;
    }
    // Takes the size out of a done line, for example 10 from "done [text/xml] 10 [<vantiro/>]".
    // Failure outcomes start with "anyError" and do not match, so for them the last total is left
    // unchecked.
    const QRegularExpressionMatch done =
        QRegularExpression(R"(^done \[[^\]]*\] (\d+) )").match(outcome.first());
    if (done.hasMatch())
        QCOMPARE(previous, done.captured(1).toLongLong());
}

// The rows script the second address; the first always answers 302. Whatever the second one does
// must decide the result.
void TestNetworkHttpTransport::redirects_data() {
    QTest::addColumn<LoopbackHttpServer::Script>("moved");
    QTest::addColumn<int>("connectTimeoutMs");
    QTest::addColumn<QStringList>("outcome");

    QTest::newRow("final response decides: success")
        << LoopbackHttpServer::response("HTTP/1.1 200 OK", {"Content-Type: text/xml"}, "<moved/>")
        << 30000 << QStringList{"done [text/xml] 8 [<moved/>]"};
    QTest::newRow("final response decides: error")
        << LoopbackHttpServer::response("HTTP/1.1 403 Forbidden", {}, "no") << 30000
        << QStringList{"anyError", "httpError 403 [no]"};
    // The first address has answered by then, so this row shows that the time-out also covers the
    // wait for the new one, and that the silence is reported as host unreachable.
    QTest::newRow("new address never answers") << LoopbackHttpServer::Script{{}, false} << 300
                                               << QStringList{"anyError", "hostUnreachable"};
}

// Follows a 302 with a relative address. The redirect itself must not show up as an outcome,
// neither as done nor as an HTTP error.
void TestNetworkHttpTransport::redirects() {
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
    EventLog log(http);
    http.settings.url = server.url(ViewerPath).toString();
    http.settings.postData = "&vda=1";
    http.settings.connectTimeoutMs = connectTimeoutMs;

    http.StartRequest();
    WAIT_IDLE(http);

    QCOMPARE(log.outcome(), outcome);
    QCOMPARE(server.requests.size(), 2);
    // The first request carries the post data; after a 302 the transport fetches the new address
    // with GET, which is why the second request line differs in method as well as path.
    QCOMPARE(requestLineOf(server.requests.at(0)),
             QByteArray("POST /desktop/viewerv0.php HTTP/1.1"));
    QCOMPARE(requestLineOf(server.requests.at(1)), QByteArray("GET /desktop/moved.php HTTP/1.1"));
}

// Sends a login through the real client and transport and checks the request byte for byte as it
// reached the server.
void TestNetworkHttpTransport::loginRequestOnTheWire() {
    LoopbackHttpServer server;
    server.script(ViewerPath, LoopbackHttpServer::response("HTTP/1.1 200 OK",
                                                           {"Content-Type: text/xml"}, "<a/>"));
    // The client takes its address from this variable. The value ends in a slash here, while
    // serviceClientFailures has a row without one; the path must come out right both ways.
    qputenv("VANTIRO_BASE_URL", server.url("/").toString().toLatin1());
    NetworkHttpTransport http;
    DialogsRecorder dialogs;
    RecordingCommunicatorOwner owner;
    TCommunicatorForm form(http, dialogs, owner);

    form.UserAction = 1;
    // The name and password contain characters that need encoding: "ë" becomes the single byte %EB
    // rather than the two bytes of UTF-8, the space %20, "+" %2B and "&" %26. An unencoded "&"
    // would start a new field.
    form.Login(QString::fromUtf8("zoë smith"), "p+w&1");
    WAIT_IDLE(http);

    QCOMPARE(server.requests.size(), 1);
    const QByteArray request = server.requests.first();
    const QByteArray body = "&vda=1&ac=zo%EB%20smith&pw=p%2Bw%261&view=xml&action=login&slp=1";
    QCOMPARE(requestLineOf(request), QByteArray("POST /desktop/viewerv0.php HTTP/1.1"));
    QCOMPARE(bodyOf(request), body);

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
    QCOMPARE(owner.calls, QStringList({"HTTPProgress", "HTTPDone"}));
}

// `expected` holds the headers that must remain once those Qt adds by itself are taken out.
void TestNetworkHttpTransport::getWithoutBody_data() {
    using Headers = QList<std::pair<QByteArray, QByteArray>>;
    QTest::addColumn<Headers>("callersHeaders");
    QTest::addColumn<QMap<QByteArray, QByteArray>>("expected");

    const QMap<QByteArray, QByteArray> plain{{"accept", "*/*"},
                                             {"accept-encoding", "identity"},
                                             {"user-agent", "Agent"}};
    // No cache directive of the transport's own: a GET may be answered by a cache on the way.
    QTest::newRow("plain") << Headers{} << plain;
    QMap<QByteArray, QByteArray> noCache = plain;
    noCache.insert("cache-control", "no-cache");
    noCache.insert("pragma", "no-cache");
    QTest::newRow("with the caller's headers")
        << Headers{{"Cache-Control", "no-cache"}, {"Pragma", "no-cache"}} << noCache;
}

void TestNetworkHttpTransport::getWithoutBody() {
    using Headers = QList<std::pair<QByteArray, QByteArray>>;
    // QFETCH is a macro and would split a type at its commas, so both types are given a short
    // alias first.
    QFETCH(Headers, callersHeaders);
    using HeaderMap = QMap<QByteArray, QByteArray>;
    QFETCH(HeaderMap, expected);

    LoopbackHttpServer server;
    server.script(ViewerPath, LoopbackHttpServer::response("HTTP/1.1 200 OK", {}, "ok"));
    NetworkHttpTransport http;
    EventLog log(http);
    http.settings.url = server.url(ViewerPath).toString();
    http.settings.agent = "Agent";
    http.settings.acceptTypes = "*/*";
    http.settings.headers = callersHeaders;

    // postData was not set, and that makes this a GET without a body or the headers describing
    // one.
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
    // Removes these by name without checking their values; anything unexpected stays in the map
    // and fails the comparison.
    for (const char *qts : {"host", "connection", "accept-language"})
        ours.remove(qts);
    QCOMPARE(ours, expected);
    QCOMPARE(log.outcome(), QStringList{"done [] 2 [ok]"});
}

// An abort must end the request at once and silently, and leave the same transport usable for the
// next one.
void TestNetworkHttpTransport::abortThenStart() {
    LoopbackHttpServer server;
    // The first answer goes out one turn of the event loop after the request arrived, and
    // the connection stays open after it: only the client's abort closes it.
    LoopbackHttpServer::Script first = LoopbackHttpServer::Script{
        {"", head("HTTP/1.1 200 OK", {"Content-Length: 5"}) + "first"}, false};
    server.script("/first", first);
    server.script("/second", LoopbackHttpServer::response("HTTP/1.1 200 OK", {}, "second"));
    NetworkHttpTransport http;
    EventLog log(http);
    http.settings.postData = "&vda=1";

    // Both spies exist before the request starts, so neither signal can be missed.
    QSignalSpy received(&server, &LoopbackHttpServer::requestReceived);
    QSignalSpy closed(&server, &LoopbackHttpServer::connectionClosed);
    http.settings.url = server.url("/first").toString();
    http.StartRequest();
    // Waiting for the server to have the request makes sure the abort meets one that is really in
    // flight.
    QVERIFY(received.wait());
    http.AbortRequest();
    // Checked without returning to the event loop: AbortRequest has to make the transport idle
    // before it returns.
    QVERIFY(!http.isBusy());
    QVERIFY(closed.wait());
    // An abort is not a failure, so not even anyError may be logged.
    QCOMPARE(log.lines, QStringList());

    http.settings.url = server.url("/second").toString();
    http.StartRequest();
    WAIT_IDLE(http);
    QCOMPARE(log.lines, QStringList({"progress [] 6 6", "done [] 6 [second]"}));
    QCOMPARE(server.requests.size(), 2);
}

// `lines` is the complete log expected from the first request, progress included, and it ends with
// the event whose handler aborts.
void TestNetworkHttpTransport::abortInsideHandler_data() {
    QTest::addColumn<QString>("event");
    QTest::addColumn<LoopbackHttpServer::Script>("script");
    QTest::addColumn<QStringList>("lines");

    const QByteArray big(10240, 'x');
    // 10240 bytes would take at least three progress events; after the abort inside the first,
    // neither the others nor done may follow.
    QTest::newRow("inside the first progress")
        << "progress"
        << LoopbackHttpServer::response("HTTP/1.1 200 OK", {"Content-Type: text/xml"}, big)
        << QStringList{"progress [text/xml] 10240 4096"};
    // A 404 normally raises httpError right after anyError. The transport has to notice the abort
    // between the two and drop the second.
    QTest::newRow("inside the any-error event, before the HTTP error")
        << "anyError" << LoopbackHttpServer::response("HTTP/1.1 404 Not Found", {}, "missing")
        << QStringList{"progress [] 7 7", "anyError"};
    QTest::newRow("inside the any-error event, before host unreachable")
        << "anyError" << LoopbackHttpServer::Script{{}, true} << QStringList{"anyError"};
}

void TestNetworkHttpTransport::abortInsideHandler() {
    QFETCH(QString, event);
    QFETCH(LoopbackHttpServer::Script, script);
    QFETCH(QStringList, lines);

    LoopbackHttpServer server;
    server.script("/first", script);
    server.script("/next", LoopbackHttpServer::response("HTTP/1.1 200 OK", {}, "next"));
    NetworkHttpTransport http;
    EventLog log(http);
    bool aborted = false;
    log.inside = [&](const QString &e) {
        // `aborted` limits this to the first match. Without it the progress event of the follow-up
        // request would be aborted too.
        if (e == event && !aborted) {
            aborted = true;
            http.AbortRequest();
            // A failing QVERIFY returns from this lambda only; the test is marked as failed but
            // carries on below.
            QVERIFY(!http.isBusy());
        }
    };
    http.settings.postData = "&vda=1";
    http.settings.url = server.url("/first").toString();
    http.StartRequest();
    QTRY_VERIFY(aborted);
    QVERIFY(!http.isBusy());

    // The next request goes out and is reported; nothing more of the first one arrives.
    http.settings.url = server.url("/next").toString();
    http.StartRequest();
    WAIT_IDLE(http);
    const QStringList next{"progress [] 4 4", "done [] 4 [next]"};
    QCOMPARE(log.lines, lines + next);
}

// A handler may start a new request while its own is still being reported. The old request then
// ends there, and the new one is reported even though the first handler has not returned.
void TestNetworkHttpTransport::startInsideHandlerReplacesRequest() {
    LoopbackHttpServer server;
    server.script("/first", LoopbackHttpServer::response("HTTP/1.1 500 Oops", {}, ""));
    server.script("/next", LoopbackHttpServer::response("HTTP/1.1 200 OK", {}, "next"));
    NetworkHttpTransport http;
    EventLog log(http);
    log.inside = [&](const QString &e) {
        if (e == "anyError" && log.lines.size() == 1) {
            // As if the user logged in again while the first failure's box is open.
            http.settings.url = server.url("/next").toString();
            http.StartRequest();
            // Stays open until the second request has added its progress and done lines to the
            // first anyError, three in all.
            runModalLoop([&] { return log.lines.size() == 3; });
        }
    };
    http.settings.postData = "&vda=1";
    http.settings.url = server.url("/first").toString();
    http.StartRequest();
    QTRY_COMPARE(log.lines.size(), 3);
    WAIT_IDLE(http);

    // There is no "httpError 500" line: the replaced request reports nothing more after its
    // handler returns.
    QCOMPARE(log.lines, QStringList({"anyError", "progress [] 4 4", "done [] 4 [next]"}));
    QCOMPARE(log.maxDepth, 2); // the second request was reported from inside the first's box
}

// Each row names the handler that throws and the full log expected up to the end of that request.
void TestNetworkHttpTransport::handlerErrors_data() {
    QTest::addColumn<QString>("event");
    QTest::addColumn<LoopbackHttpServer::Script>("script");
    QTest::addColumn<QStringList>("lines");

    const auto xml =
        LoopbackHttpServer::response("HTTP/1.1 200 OK", {"Content-Type: text/xml"}, "<a");
    // A response the done handler cannot load becomes a failed request.
    QTest::newRow("done handler") << "done" << xml
                                  << QStringList{"progress [text/xml] 2 2",
                                                 "done [text/xml] 2 [<a]", "anyError"};
    // The response itself was complete, but the error in the progress handler ends the request as
    // a failure, so done is not raised.
    QTest::newRow("progress handler")
        << "progress" << xml << QStringList{"progress [text/xml] 2 2", "anyError"};
    // A failure handler that fails ends the request there.
    QTest::newRow("any-error handler")
        << "anyError" << LoopbackHttpServer::response("HTTP/1.1 404 Not Found", {}, "missing")
        << QStringList{"progress [] 7 7", "anyError"};
}

// An exception in a handler must not escape into the event loop or leave the transport busy.
void TestNetworkHttpTransport::handlerErrors() {
    QFETCH(QString, event);
    QFETCH(LoopbackHttpServer::Script, script);
    QFETCH(QStringList, lines);

    LoopbackHttpServer server;
    server.script(ViewerPath, script);
    server.script("/next", LoopbackHttpServer::response("HTTP/1.1 200 OK", {}, "next"));
    NetworkHttpTransport http;
    EventLog log(http);
    bool thrown = false;
    log.inside = [&](const QString &e) {
        // Throws once, so the progress or done event of the follow-up request passes normally.
        if (e == event && !thrown) {
            thrown = true;
            throw std::runtime_error("cannot handle this");
        }
    };
    // Has to be set before the warning appears. QtTest also fails the test if the message never
    // comes, so this checks that the error's text is logged.
    QTest::ignoreMessage(QtWarningMsg, "handling of a response failed: cannot handle this");
    http.settings.postData = "&vda=1";
    http.settings.url = server.url(ViewerPath).toString();
    http.StartRequest();
    WAIT_IDLE(http);
    QCOMPARE(log.lines, lines);

    // The next request goes out and is reported as usual.
    http.settings.url = server.url("/next").toString();
    http.StartRequest();
    WAIT_IDLE(http);
    const QStringList next{"progress [] 4 4", "done [] 4 [next]"};
    // Skips the lines of the failed request, compared above, and looks only at what the second one
    // added.
    QCOMPARE(log.lines.mid(lines.size()), next);
}

// The rows put a modal box inside an event that has another one waiting behind it: more of the
// body, the HTTP error or host unreachable.
void TestNetworkHttpTransport::modalHandlerHoldsNextEvent_data() {
    QTest::addColumn<QString>("event");
    QTest::addColumn<LoopbackHttpServer::Script>("script");
    QTest::addColumn<QStringList>("outcome");

    const QByteArray big(10240, 'y');
    LoopbackHttpServer::Script pieces{{head("HTTP/1.1 200 OK", {"Content-Length: 10240"})}};
    // Twenty writes of 512 bytes make up the declared 10240, so the body comes in small parts
    // while the box may already be open.
    for (int i = 0; i < 20; ++i)
        pieces.writes << big.mid(i * 512, 512);

    QTest::newRow("box inside progress, body still arriving")
        << "progress" << pieces << QStringList{"done [] 10240 [" + QString::fromLatin1(big) + "]"};
    QTest::newRow("box inside the any-error event")
        << "anyError" << LoopbackHttpServer::response("HTTP/1.1 404 Not Found", {}, "missing")
        << QStringList{"anyError", "httpError 404 [missing]"};
    QTest::newRow("box inside the any-error event, host unreachable")
        << "anyError" << LoopbackHttpServer::Script{{}, true}
        << QStringList{"anyError", "hostUnreachable"};
}

// A handler's nested event loop keeps network traffic going. What arrives meanwhile must wait
// until the handler returns, and none of it may be lost.
void TestNetworkHttpTransport::modalHandlerHoldsNextEvent() {
    QFETCH(QString, event);
    QFETCH(LoopbackHttpServer::Script, script);
    QFETCH(QStringList, outcome);

    LoopbackHttpServer server;
    server.script(ViewerPath, script);
    NetworkHttpTransport http;
    EventLog log(http);
    // The box stays open until the server has sent everything and closed the connection.
    log.inside = [&](const QString &e) {
        // With "progress" a box opens at each such event. Once the server has closed the
        // connection the condition holds from the start, so later boxes last just the short final
        // moment.
        if (e == event)
            runModalLoop([&] { return server.closedConnections > 0; });
    };
    http.settings.postData = "&vda=1";
    http.settings.url = server.url(ViewerPath).toString();
    http.StartRequest();
    WAIT_IDLE(http);

    // Differs from startInsideHandlerReplacesRequest, where depth 2 is right: there a new request
    // is reported, here the events belong to the one whose handler is still running.
    QCOMPARE(log.maxDepth, 1);
    QCOMPARE(log.outcome(), outcome);
}

// Destroying the transport has to close the connection without calling a handler.
void TestNetworkHttpTransport::destroyedInFlightReportsNothing() {
    LoopbackHttpServer server;
    server.script(ViewerPath, LoopbackHttpServer::Script{{}, false});
    // Held by pointer so that it can be destroyed in mid-test while the log, to which its handlers
    // point, is still alive.
    auto http = std::make_unique<NetworkHttpTransport>();
    EventLog log(*http);
    http->settings.postData = "&vda=1";
    http->settings.url = server.url(ViewerPath).toString();
    QSignalSpy received(&server, &LoopbackHttpServer::requestReceived);
    QSignalSpy closed(&server, &LoopbackHttpServer::connectionClosed);
    http->StartRequest();
    QVERIFY(received.wait());

    http.reset();
    // The script keeps the connection open, so it is the client side that closes it.
    QVERIFY(closed.wait());
    QCOMPARE(log.lines, QStringList());
}

// `calls` mixes the owner's calls with the boxes shown, to fix their order; `boxes` holds the
// texts. anyError accounts for the first DoLogout and FailedToConnect, and httpError or
// hostUnreachable adds a second DoLogout and the warning.
void TestNetworkHttpTransport::serviceClientFailures_data() {
    QTest::addColumn<LoopbackHttpServer::Script>("script");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("doneThrows");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("boxes");

    const QString support = QString::fromUtf8(BuildConfig::SupportUrl);
    auto respond = &LoopbackHttpServer::response;

    // The decimal status code is written straight after "0x" and not converted: 404 appears as
    // 0x404, not 0x194.
    QTest::newRow("404") << respond("HTTP/1.1 404 Not Found", {"Content-Type: text/html"},
                                    "missing", true)
                         << false << false
                         << QStringList{"HTTPProgress", "DoLogout", "FailedToConnect", "DoLogout",
                                        "warning"}
                         << QStringList{"Error Id: 0x404.\n\r\n\rPlease visit " + support +
                                        " and submit a trouble ticket."};
    QTest::newRow("204 empty") << respond("HTTP/1.1 204 No Content", {}, "", false) << false
                               << false
                               << QStringList{"DoLogout", "FailedToConnect", "DoLogout", "warning"}
                               << QStringList{"Error Id: 0x204.\n\r\n\rPlease visit " + support +
                                              " and submit a trouble ticket."};
    QTest::newRow("service unreachable")
        << LoopbackHttpServer::Script{} << true << false
        << QStringList{"DoLogout", "FailedToConnect", "DoLogout", "warning"}
        << QStringList{"Error id: 0x002.\n\r\n\rPlease make sure you are connected to the "
                       "Internet and try again.\n\r\n\rContact tech support at " +
                       support + " if the problem persists."};
    // Only anyError is raised for a short body, so the owner is told of the failure but no box
    // appears.
    QTest::newRow("body cut short")
        << LoopbackHttpServer::Script{{head("HTTP/1.1 200 OK", {"Content-Length: 50"}) + "<a>"}}
        << false << false << QStringList{"HTTPProgress", "DoLogout", "FailedToConnect"}
        << QStringList();
    // HTTPDone is called and throws; the transport turns that into anyError, and the client then
    // logs out as after a short body.
    QTest::newRow("response the window cannot load")
        << respond("HTTP/1.1 200 OK", {"Content-Type: text/xml"}, "<a", true) << false << true
        << QStringList{"HTTPProgress", "HTTPDone", "DoLogout", "FailedToConnect"} << QStringList();
    QTest::newRow("success") << respond("HTTP/1.1 200 OK", {"Content-Type: text/xml"}, "<a/>", true)
                             << false << false << QStringList{"HTTPProgress", "HTTPDone"}
                             << QStringList();
}

// Checks the whole chain from the server's answer to what the owner and the user get to see.
void TestNetworkHttpTransport::serviceClientFailures() {
    QFETCH(LoopbackHttpServer::Script, script);
    QFETCH(bool, refused);
    QFETCH(bool, doneThrows);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, boxes);

    LoopbackHttpServer server;
    server.script(ViewerPath, script);
    const QByteArray base =
        refused ? "http://127.0.0.1:" + QByteArray::number(LoopbackHttpServer::closedPort())
                : server.url("").toString().toLatin1();
    qputenv("VANTIRO_BASE_URL", base);
    NetworkHttpTransport http;
    DialogsRecorder dialogs;
    RecordingCommunicatorOwner owner;
    // Adds the kind of each box to the owner's own list, so one comparison covers the order of
    // calls and boxes.
    dialogs.onShow = [&](const DialogsRecorder::Box &box) { owner.calls << box.kind; };
    // Makes the owner fail while handling the finished response; the expected warning carries the
    // same text.
    if (doneThrows) {
        owner.doneThrows = "not a well-formed document";
        QTest::ignoreMessage(QtWarningMsg,
                             "handling of a response failed: not a well-formed document");
    }
    TCommunicatorForm form(http, dialogs, owner);

    form.UserAction = 1;
    form.Login("acct", "pw");
    WAIT_IDLE(http);

    QCOMPARE(owner.calls, calls);
    QCOMPARE(dialogs.texts(), boxes);
}

// Entry point for this group of tests. The result of qExec is 0 when all passed, so the caller can
// use it as an exit status.
int runTestNetworkHttpTransport(int argc, char **argv) {
    TestNetworkHttpTransport test;
    return QTest::qExec(&test, argc, argv);
}
