#include "WireFixture.h"

#include <QLineEdit>
#include <QTest>

WireFixture::WireFixture()
    // The program takes its service address from this variable, as in the demo.
    : m_baseUrl("VANTIRO_BASE_URL", server.url("").toString().toUtf8()) {
    transport = &network;
}

WireFixture::~WireFixture() {
    window.reset(); // before the transport it is bound to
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
