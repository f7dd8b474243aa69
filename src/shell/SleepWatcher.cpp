/*
 * Turns the bus signal's one boolean into two signals. The constructor subscribes once and does
 * not try again, so a failure there leaves isWatching() false for the object's life.
 */
#include "shell/SleepWatcher.h"

#include "shell/ShellLog.h"

#include <QDBusError>

SleepWatcher::SleepWatcher(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus) {
    if (!m_bus.isConnected()) {
        qCDebug(lcShell) << "no bus to learn of sleep from";
        return;
    }
    // QtDBus subscribes to bus signals by slot name only.
    m_watching =
        m_bus.connect(QLatin1String(Service), QLatin1String(Path), QLatin1String(Interface),
                      QLatin1String(Signal), this, SLOT(prepareForSleep(bool)));
    if (!m_watching)
        qCDebug(lcShell) << "cannot watch for sleep:" << m_bus.lastError().message();
}

// logind sends true before the sleep and false after waking.
void SleepWatcher::prepareForSleep(bool start) {
    qCDebug(lcShell) << (start ? "going to sleep" : "woken up");
    if (start)
        Q_EMIT goingToSleep();
    else
        Q_EMIT resumed();
}
