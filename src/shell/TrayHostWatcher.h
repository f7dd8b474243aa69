#pragma once

#include <QAbstractNativeEventFilter>
#include <QDBusConnection>
#include <QObject>

// Tells whether a tray host serves the desktop, and when one comes up later (a panel that starts
// after the program at login). Two kinds are watched, without polling: a StatusNotifierItem host
// (org.kde.StatusNotifierWatcher with a host registered, on the session bus) and, under X11, the
// owner of the XEmbed tray selection (its MANAGER announcement on the root window).
//
// Asked before Qt's own tray is made: Qt decides once per run whether to use the
// StatusNotifierItem protocol, at the first question, so that question waits for a host.
class TrayHostWatcher : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    explicit TrayHostWatcher(const QDBusConnection &bus = QDBusConnection::sessionBus(),
                             QObject *parent = nullptr);
    ~TrayHostWatcher() override;

    bool hostPresent() const;
    // The same questions without a watcher (the session bus, the program's X11 display).
    static bool hostPresentNow(const QDBusConnection &bus = QDBusConnection::sessionBus());
    static bool statusNotifierHostPresent(const QDBusConnection &bus);
    static bool x11TrayPresent();

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

Q_SIGNALS:
    // A host came up; hostPresent() is true now.
    void hostAppeared();

private Q_SLOTS:
    void onHostRegistered();

private:
    void watchX11Tray();
    void announceIfPresent();

    QDBusConnection m_bus;
    quint32 m_managerAtom = 0;
};
