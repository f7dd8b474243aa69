#pragma once

#include "LoopbackHttpServer.h"
#include "MainFormFixture.h"
#include "service/NetworkHttpTransport.h"

#include <functional>

// A main window on the real HTTP transport, talking to a scripted loopback service.
class WireFixture : public MainFormFixture {
public:
    static constexpr const char *ViewerPath = "/desktop/viewerv0.php";

    WireFixture();
    ~WireFixture();

    // Queues the service's next answer: status 200 with the given content type (none when
    // empty) and body.
    void answer(const QByteArray &body, const QByteArray &contentType = "text/xml");
    void answer(const LoopbackHttpServer::Script &script);
    // The bodies of the requests the service received, oldest first.
    QList<QByteArray> bodies() const;
    // Waits until condition holds, handling events meanwhile.
    static bool waitFor(const std::function<bool()> &condition);
    bool waitForRequests(int count);
    // Logs in as demo/pw through the wire and waits for "Logged In".
    bool logInOverWire(const QByteArray &sessionId = "S1");

    LoopbackHttpServer server;
    NetworkHttpTransport network;

private:
    QByteArray m_savedBaseUrl;
};
