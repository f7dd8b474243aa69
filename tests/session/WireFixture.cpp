/*
 * Runs the main window against a loopback HTTP server inside the test process, so requests and
 * answers really cross a socket. The constructor must run before the window is created, because it
 * sets the transport and the service address the program takes from the environment. Tests then
 * queue answers, trigger a request and wait with events being handled.
 */
#include "WireFixture.h"

#include <QLineEdit>
#include <QTest>

WireFixture::WireFixture()
    : m_savedBaseUrl(qgetenv("VANTIRO_BASE_URL")) {
    transport = &network;
    // The program takes its service address from this variable, as in the demo.
    qputenv("VANTIRO_BASE_URL", server.url("").toString().toUtf8());
}

WireFixture::~WireFixture() {
    // Members of this class are destroyed before those of the base class, so without the reset the
    // window would outlive network.
    window.reset(); // before the transport it is bound to
    qputenv("VANTIRO_BASE_URL", m_savedBaseUrl);
}

void WireFixture::answer(const QByteArray &body, const QByteArray &contentType) {
    QList<QByteArray> headers;
    if (!contentType.isEmpty())
        headers << "Content-Type: " + contentType;
    answer(LoopbackHttpServer::response("HTTP/1.1 200 OK", headers, body));
}

void WireFixture::answer(const LoopbackHttpServer::Script &script) {
    server.scriptNext(ViewerPath, script);
}

QList<QByteArray> WireFixture::bodies() const {
    QList<QByteArray> out;
    for (const QByteArray &request : server.requests)
        out << LoopbackHttpServer::body(request);
    return out;
}

bool WireFixture::waitFor(const std::function<bool()> &condition) {
    return QTest::qWaitFor(condition, 10000);
}

bool WireFixture::waitForRequests(int count) {
    // Counts all requests since the server started, not just new ones.
    return waitFor([this, count] { return server.requests.size() >= count; });
}

bool WireFixture::logInOverWire(const QByteArray &sessionId) {
    // Queued before Login sends anything, so that the answer is ready when the request arrives.
    // The window must already exist.
    answer(response("login", "0", sessionId));
    control<QLineEdit>("TxtUsername")->setText(QStringLiteral("demo"));
    control<QLineEdit>("TxtPassword")->setText(QStringLiteral("pw"));
    window->Login();
    return waitFor([this] { return statusPanel(0) == QStringLiteral("Logged In"); });
}
