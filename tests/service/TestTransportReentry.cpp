#include "TestClass.h"
#include "TransportTests.h"

#include "service/NetworkHttpTransport.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <stdexcept>

// The real transport when its user acts inside its events: requests abandoned and replaced,
// handlers that fail or hold the next event in a modal box, the transport destroyed in flight.
class TestTransportReentry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void abortThenStart();
    void abortInsideHandler_data();
    void abortInsideHandler();
    void startInsideHandlerReplacesRequest();
    void handlerErrors_data();
    void handlerErrors();
    void modalHandlerHoldsNextEvent_data();
    void modalHandlerHoldsNextEvent();
    void destroyedInFlightReportsNothing();
};

// Aborts between the arrival of the request and that of its answer, then reuses the transport for
// another address.
void TestTransportReentry::abortThenStart() {
    LoopbackHttpServer server;
    // The first answer goes out one turn of the event loop after the request arrived, and
    // the connection stays open after it: only the client's abort closes it.
    LoopbackHttpServer::Script first = LoopbackHttpServer::Script{
        {"", head("HTTP/1.1 200 OK", {"Content-Length: 5"}) + "first"}, false};
    server.script("/first", first);
    server.script("/second", LoopbackHttpServer::response("HTTP/1.1 200 OK", {}, "second"));
    NetworkHttpTransport http;
    TransportEventLog log(http);
    http.settings.postData = "&vda=1";

    // Both spies have to exist before the request starts, since they record only the signals
    // emitted from then on.
    QSignalSpy received(&server, &LoopbackHttpServer::requestReceived);
    QSignalSpy closed(&server, &LoopbackHttpServer::connectionClosed);
    http.settings.url = server.url("/first").toString();
    http.StartRequest();
    QVERIFY(received.wait());
    // Takes effect at once: isBusy() is false on return, without a turn of the event loop.
    http.AbortRequest();
    QVERIFY(!http.isBusy());
    // The script leaves the connection open, so the server sees it close only because the abort
    // gave it up.
    QVERIFY(closed.wait());
    QCOMPARE(log.lines, QStringList());

    http.settings.url = server.url("/second").toString();
    http.StartRequest();
    WAIT_IDLE(http);
    // The log was empty before the second request, so these two lines also show that no late event
    // of /first slipped in.
    QCOMPARE(log.lines, QStringList({"progress [] 6 6", "done [] 6 [second]"}));
    QCOMPARE(server.requests.size(), 2);
}

void TestTransportReentry::abortInsideHandler_data() {
    QTest::addColumn<QString>("event");
    QTest::addColumn<LoopbackHttpServer::Script>("script");
    QTest::addColumn<QStringList>("lines");

    // Larger than one 4096-byte piece, so that 6144 bytes are still outstanding when the first
    // progress event aborts.
    const QByteArray big(10240, 'x');
    QTest::newRow("inside the first progress")
        << "progress"
        << LoopbackHttpServer::response("HTTP/1.1 200 OK", {"Content-Type: text/xml"}, big)
        << QStringList{"progress [text/xml] 10240 4096"};
    // Left alone, this response would go on to "httpError 404 [missing]"; the abort has to hold
    // that second event back.
    QTest::newRow("inside the any-error event, before the HTTP error")
        << "anyError" << LoopbackHttpServer::response("HTTP/1.1 404 Not Found", {}, "missing")
        << QStringList{"progress [] 7 7", "anyError"};
    // The server closes without a word, which normally gives hostUnreachable after the any-error
    // event.
    QTest::newRow("inside the any-error event, before host unreachable")
        << "anyError" << LoopbackHttpServer::Script{{}, true} << QStringList{"anyError"};
}

void TestTransportReentry::abortInsideHandler() {
    QFETCH(QString, event);
    QFETCH(LoopbackHttpServer::Script, script);
    QFETCH(QStringList, lines);

    LoopbackHttpServer server;
    server.script("/first", script);
    server.script("/next", LoopbackHttpServer::response("HTTP/1.1 200 OK", {}, "next"));
    NetworkHttpTransport http;
    TransportEventLog log(http);
    bool aborted = false;
    // Aborts just once. Without the flag the progress row would abort the /next request as well.
    log.inside = [&](const QString &e) {
        if (e == event && !aborted) {
            aborted = true;
            http.AbortRequest();
            // Inside a lambda a failed QVERIFY leaves only the lambda; the test function runs on,
            // though marked as failed.
            QVERIFY(!http.isBusy());
        }
    };
    http.settings.postData = "&vda=1";
    http.settings.url = server.url("/first").toString();
    http.StartRequest();
    // Waits for the hook to have acted, because an aborted request has no final event to wait for.
    QTRY_VERIFY(aborted);
    QVERIFY(!http.isBusy());

    // The next request goes out and is reported; nothing more of the first one arrives.
    http.settings.url = server.url("/next").toString();
    http.StartRequest();
    WAIT_IDLE(http);
    const QStringList next{"progress [] 4 4", "done [] 4 [next]"};
    // The exact list matters: a leftover progress, error or done line of /first would stand
    // between the two parts.
    QCOMPARE(log.lines, lines + next);
}

// A new request started from inside the failure handler takes the place of the failing one, whose
// remaining event is dropped.
void TestTransportReentry::startInsideHandlerReplacesRequest() {
    LoopbackHttpServer server;
    server.script("/first", LoopbackHttpServer::response("HTTP/1.1 500 Oops", {}, ""));
    server.script("/next", LoopbackHttpServer::response("HTTP/1.1 200 OK", {}, "next"));
    NetworkHttpTransport http;
    TransportEventLog log(http);
    // The size is 1 during the first event, as its line is already logged. The nested loop then
    // holds this handler until the two lines of /next bring the log to 3.
    log.inside = [&](const QString &e) {
        if (e == "anyError" && log.lines.size() == 1) {
            // As if the user logged in again while the first failure's box is open.
            http.settings.url = server.url("/next").toString();
            http.StartRequest();
            runModalLoop([&] { return log.lines.size() == 3; });
        }
    };
    http.settings.postData = "&vda=1";
    http.settings.url = server.url("/first").toString();
    http.StartRequest();
    QTRY_COMPARE(log.lines.size(), 3);
    WAIT_IDLE(http);

    // "httpError 500" is missing on purpose: when the first handler returns, its request is no
    // longer the current one.
    QCOMPARE(log.lines, QStringList({"anyError", "progress [] 4 4", "done [] 4 [next]"}));
    QCOMPARE(log.maxDepth, 2); // the second request was reported from inside the first's box
}

void TestTransportReentry::handlerErrors_data() {
    QTest::addColumn<QString>("event");
    QTest::addColumn<LoopbackHttpServer::Script>("script");
    QTest::addColumn<QStringList>("lines");

    // Two bytes of unfinished XML. To the transport this is a complete response; only the handler
    // objects.
    const auto xml =
        LoopbackHttpServer::response("HTTP/1.1 200 OK", {"Content-Type: text/xml"}, "<a");
    // A response the done handler cannot load becomes a failed request.
    QTest::newRow("done handler") << "done" << xml
                                  << QStringList{"progress [text/xml] 2 2",
                                                 "done [text/xml] 2 [<a]", "anyError"};
    // A throw during progress ends the request as failed, so the done event does not come although
    // the whole body has arrived.
    QTest::newRow("progress handler")
        << "progress" << xml << QStringList{"progress [text/xml] 2 2", "anyError"};
    // A failure handler that fails ends the request there.
    QTest::newRow("any-error handler")
        << "anyError" << LoopbackHttpServer::response("HTTP/1.1 404 Not Found", {}, "missing")
        << QStringList{"progress [] 7 7", "anyError"};
}

void TestTransportReentry::handlerErrors() {
    QFETCH(QString, event);
    QFETCH(LoopbackHttpServer::Script, script);
    QFETCH(QStringList, lines);

    LoopbackHttpServer server;
    server.script(ViewerPath, script);
    server.script("/next", LoopbackHttpServer::response("HTTP/1.1 200 OK", {}, "next"));
    NetworkHttpTransport http;
    TransportEventLog log(http);
    bool thrown = false;
    // Throws only the first time, so that the same kind of event of the /next request passes
    // undisturbed.
    log.inside = [&](const QString &e) {
        if (e == event && !thrown) {
            thrown = true;
            throw std::runtime_error("cannot handle this");
        }
    };
    // The message must appear, or the row fails: an exception is logged and does not leave the
    // transport.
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
    // Skips the lines of the failed request, which were compared before, and looks at the new ones
    // only.
    QCOMPARE(log.lines.mid(lines.size()), next);
}

void TestTransportReentry::modalHandlerHoldsNextEvent_data() {
    QTest::addColumn<QString>("event");
    QTest::addColumn<LoopbackHttpServer::Script>("script");
    QTest::addColumn<QStringList>("outcome");

    const QByteArray big(10240, 'y');
    // 20 writes of 512 bytes make up the 10240 declared, so the body can still be on its way when
    // the first progress event opens the box.
    LoopbackHttpServer::Script pieces{{head("HTTP/1.1 200 OK", {"Content-Length: 10240"})}};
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

// Opens a nested event loop inside a handler. Network traffic goes on meanwhile, but the transport
// has to keep its next event until the handler returns.
void TestTransportReentry::modalHandlerHoldsNextEvent() {
    QFETCH(QString, event);
    QFETCH(LoopbackHttpServer::Script, script);
    QFETCH(QStringList, outcome);

    LoopbackHttpServer server;
    server.script(ViewerPath, script);
    NetworkHttpTransport http;
    TransportEventLog log(http);
    // The box stays open until the server has sent everything and closed the connection.
    log.inside = [&](const QString &e) {
        if (e == event)
            runModalLoop([&] { return server.closedConnections > 0; });
    };
    http.settings.postData = "&vda=1";
    http.settings.url = server.url(ViewerPath).toString();
    http.StartRequest();
    WAIT_IDLE(http);

    // A depth of 1 means that no event was reported from inside the box. A new request started
    // there is different and reaches depth 2.
    QCOMPARE(log.maxDepth, 1);
    // Compares the outcome without the progress lines, because their number depends on how the
    // writes arrive.
    QCOMPARE(log.outcome(), outcome);
}

void TestTransportReentry::destroyedInFlightReportsNothing() {
    LoopbackHttpServer server;
    // No writes and an open connection: the request stays in flight until the client ends it.
    server.script(ViewerPath, LoopbackHttpServer::Script{{}, false});
    // Held by a pointer so that it can be destroyed at a chosen moment, while the server and the
    // log live on to observe it.
    auto http = std::make_unique<NetworkHttpTransport>();
    TransportEventLog log(*http);
    http->settings.postData = "&vda=1";
    http->settings.url = server.url(ViewerPath).toString();
    QSignalSpy received(&server, &LoopbackHttpServer::requestReceived);
    QSignalSpy closed(&server, &LoopbackHttpServer::connectionClosed);
    http->StartRequest();
    QVERIFY(received.wait());

    http.reset();
    // The destructor has to drop the connection, since the server would keep it open.
    QVERIFY(closed.wait());
    QCOMPARE(log.lines, QStringList());
}

VANTIRO_TEST_CLASS(TestTransportReentry)

#include "TestTransportReentry.moc"
