#pragma once

#include <QDBusConnection>

// Stands in for logind on a bus: owns its service name and sends its PrepareForSleep signal
// as logind does around a suspend.
class LogindStandIn {
public:
    explicit LogindStandIn(const QDBusConnection &bus);

    // Whether the service name is ours.
    bool ownsName() const { return m_ownsName; }
    // true before the machine sleeps, false once it has woken up.
    bool sendPrepareForSleep(bool start);

private:
    QDBusConnection m_bus;
    bool m_ownsName = false;
};
