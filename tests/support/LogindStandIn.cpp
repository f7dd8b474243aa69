/*
 * Claims logind's service name once, at construction, so a lost bus or a name already taken leaves
 * ownsName() false for good; the signal is sent without checking that.
 */
#include "LogindStandIn.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

LogindStandIn::LogindStandIn(const QDBusConnection &bus)
    : m_bus(bus) {
    m_ownsName =
        m_bus.isConnected() && m_bus.registerService(QStringLiteral("org.freedesktop.login1"));
}

bool LogindStandIn::sendPrepareForSleep(bool start) {
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("PrepareForSleep"));
    signal << start;
    return m_bus.send(signal);
}
