#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>

// A message bus of the test's own (dbus-daemon with the session bus's rules), for as long as
// the object lives. Connections to it are made by name; each is a client of its own.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    bool isRunning() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }
    // A new client connection; name must be unique among this bus's connections.
    QDBusConnection connect(const QString &name);

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
};
