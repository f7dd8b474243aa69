#include "session/TrayPresence.h"

#include "session/SessionLog.h"
#include "shell/TrayHostWatcher.h"
#include "shell/TrayIcon.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

TrayPresence::TrayPresence(const Parts &parts, QObject *parent)
    : QObject(parent)
    , m_window(parts.window)
    , m_icon(std::make_unique<TrayIcon>(parts.icon))
    , m_trayAvailable(parts.trayAvailable)
    , m_ending(parts.ending) {
    m_icon->windowShown = [this] { return !m_inTray; };
    connect(m_icon.get(), &TrayIcon::restoreRequested, this, &TrayPresence::RestoreFromTray);
    connect(m_icon.get(), &TrayIcon::hideRequested, this, &TrayPresence::MinimizeToTray);
    m_icon->updateWindowItems(true);
    // Qt's tray is made once a host is there: made earlier, it would never use a host that
    // comes up later.
    if (parts.trayHosts)
        connect(parts.trayHosts, &TrayHostWatcher::hostAppeared, this,
                &TrayPresence::trayHostAppeared);
    if (trayAvailable())
        m_icon->show();
}

TrayPresence::~TrayPresence() = default;

void TrayPresence::trayHostAppeared() {
    m_icon->show();
    // A hidden start that waited, or gave up waiting and minimised, ends in the tray as asked.
    if (m_waitingForTray || (m_window.isMinimized() && !m_inTray)) {
        m_waitingForTray = false;
        MinimizeToTray();
    }
}

void TrayPresence::MinimizeToTray() {
    if (m_inTray)
        return;
    const bool trayHost = trayAvailable();
    if (trayHost)
        m_icon->show();
    if (m_ending())
        return;
    if (!trayHost) {
        // Without a tray host a hidden window could not be brought back: minimise instead.
        m_window.showMinimized();
        return;
    }
    m_window.hide();
    m_inTray = true;
    m_icon->updateWindowItems(false);
}

void TrayPresence::RestoreFromTray() {
    if (m_ending())
        return;
    m_window.showNormal();
    m_window.raise();
    m_window.activateWindow();
    m_inTray = false;
    m_icon->updateWindowItems(true);
}

void TrayPresence::showFromAlert() {
    if (m_inTray)
        RestoreFromTray();
    if (QApplication::activeModalWidget())
        return;
    m_window.activateWindow();
    m_window.setFocus();
}

void TrayPresence::windowMinimised() {
    if (!trayAvailable())
        return;
    // Done once the state change has been handled.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_window.setWindowState(m_window.windowState() & ~Qt::WindowMinimized);
            MinimizeToTray();
        },
        Qt::QueuedConnection);
}

void TrayPresence::showAtStart(bool hiddenRequested) {
    if (!hiddenRequested)
        m_window.show();
    else if (!m_inTray)
        startHiddenWhenTrayAppears();
}

void TrayPresence::startHiddenWhenTrayAppears() {
    // The watcher tells when a host comes up; until then the window stays hidden, and after a
    // while it is shown minimised, so that it can be reached. A host that comes up later still
    // takes it into the tray.
    qCDebug(lcSession) << "waiting for a tray host";
    m_waitingForTray = true;
    QTimer::singleShot(TrayHostWaitMs, this, [this] {
        if (!m_waitingForTray)
            return;
        m_waitingForTray = false;
        if (m_trayAvailable())
            MinimizeToTray();
        else
            m_window.showMinimized();
    });
}

void TrayPresence::comeForward() {
    if (m_inTray) {
        if (!m_trayAvailable())
            RestoreFromTray();
        return;
    }
    if (m_window.isMinimized())
        m_window.showNormal();
    m_window.show();
    m_window.raise();
    m_window.activateWindow();
}

void TrayPresence::showOnRequest(const QString &activationToken) {
    if (m_ending())
        return;
    // Qt's Wayland window hands this token to the compositor with its next activation.
    if (!activationToken.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
    m_waitingForTray = false;
    RestoreFromTray();
}
