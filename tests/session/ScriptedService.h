#pragma once

#include "LoopbackHttpServer.h"

#include <QList>
#include <QTest>
#include <functional>

// The service's end of the wire for the session's tests: a loopback server that answers the
// viewer's path with the answers queued, and keeps every request it received.
class ScriptedService {
public:
    static constexpr const char *ViewerPath = "/desktop/viewerv0.php";

    // Queues the service's next answer: status 200 with the given content type (none when
    // empty) and body.
    void answer(const QByteArray &body, const QByteArray &contentType = "text/xml") {
        QList<QByteArray> headers;
        if (!contentType.isEmpty())
            headers << "Content-Type: " + contentType;
        answer(LoopbackHttpServer::response("HTTP/1.1 200 OK", headers, body));
    }
    void answer(const LoopbackHttpServer::Script &script) { server.scriptNext(ViewerPath, script); }
    // The bodies of the requests the service received, oldest first.
    QList<QByteArray> bodies() const {
        QList<QByteArray> out;
        for (const QByteArray &request : server.requests)
            out << LoopbackHttpServer::body(request);
        return out;
    }
    // Waits until condition holds, handling events meanwhile.
    static bool waitFor(const std::function<bool()> &condition) {
        return QTest::qWaitFor(condition, 10000);
    }
    bool waitForRequests(int count) {
        return waitFor([this, count] { return server.requests.size() >= count; });
    }

    LoopbackHttpServer server;
};
