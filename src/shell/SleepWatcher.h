#pragma once

#include <QDBusConnection>
#include <QObject>

// Tells when the machine goes to sleep and when it has woken up again, from logind's
// PrepareForSleep signal on the given bus (the system bus in the program). Where the bus or
// logind is missing nothing is ever reported.
class SleepWatcher : public QObject {
    Q_OBJECT

public:
    static constexpr const char *Service = "org.freedesktop.login1";
    static constexpr const char *Path = "/org/freedesktop/login1";
    static constexpr const char *Interface = "org.freedesktop.login1.Manager";
    static constexpr const char *Signal = "PrepareForSleep";

    explicit SleepWatcher(const QDBusConnection &bus, QObject *parent = nullptr);

    // Whether the bus is there and the signal is subscribed to.
    bool isWatching() const { return m_watching; }

Q_SIGNALS:
    void goingToSleep();
    void resumed();

private Q_SLOTS:
    void prepareForSleep(bool start);

private:
    QDBusConnection m_bus;
    bool m_watching = false;
};
