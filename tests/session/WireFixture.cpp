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
    window.reset(); // before the transport it is bound to
    qputenv("VANTIRO_BASE_URL", m_savedBaseUrl);
}

bool WireFixture::logInOverWire(const QByteArray &sessionId) {
    answer(response("login", "0", sessionId));
    control<QLineEdit>("TxtUsername")->setText(QStringLiteral("demo"));
    control<QLineEdit>("TxtPassword")->setText(QStringLiteral("pw"));
    window->Login();
    return waitFor([this] { return statusPanel(0) == QStringLiteral("Logged In"); });
}
