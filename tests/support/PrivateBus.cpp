/*
 * Starts a dbus-daemon process and reads the address it prints; the address stays empty if the
 * daemon does not start or prints nothing in time, which isRunning() reports.
 */
#include "PrivateBus.h"

#include <QDeadlineTimer>

PrivateBus::PrivateBus() {
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"),
                    QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(10000))
        return;
    // The daemon prints its address once it listens.
    const QDeadlineTimer deadline(10000);
    // Output may arrive in pieces, so this waits for a whole line, and gives up early if the
    // daemon ends.
    while (!m_daemon.canReadLine() && !deadline.hasExpired() &&
           m_daemon.state() == QProcess::Running)
        m_daemon.waitForReadyRead(int(deadline.remainingTime()));
    m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
}

PrivateBus::~PrivateBus() {
    // Qt keeps a named connection open until it is disconnected by name, so they are dropped
    // before the daemon goes.
    for (const QString &name : std::as_const(m_connections))
        QDBusConnection::disconnectFromBus(name);
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(5000))
        m_daemon.kill();
    m_daemon.waitForFinished(5000);
}

QDBusConnection PrivateBus::connect(const QString &name) {
    m_connections << name;
    return QDBusConnection::connectToBus(m_address, name);
}
