#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

class QDBusPendingCallWatcher;

// Announces through the desktop's notification server (org.freedesktop.Notifications on the
// session bus), so that the desktop's own styling, do-not-disturb mode and history apply. One
// notification per run is replaced in place rather than stacked. Where the server offers actions,
// the notification carries "Open report" (and opens the window when its body is clicked).
//
// What a server offers is asked once per server: each show looks up which program owns the
// name now, and one that took it over (a desktop's server replaced while the program runs) is
// asked again before it gets a notification; the question and the notification go to that
// program's own address, so that a body is never made for one server and read by another.
class DesktopNotifications : public QObject {
    Q_OBJECT

public:
    explicit DesktopNotifications(const QDBusConnection &bus = QDBusConnection::sessionBus(),
                                  QObject *parent = nullptr);

    // A notification server is on the bus right now.
    bool isAvailable() const;
    // body as a server with these capabilities is to receive it: its lines as ServiceText shows
    // them; where the server reads markup ("body-markup"), escaped, and without the characters
    // that markup cannot hold (as U+FFFD).
    static QString bodyFor(const QString &body, const QStringList &capabilities);
    // Shows the notification, or replaces the one on screen. False when no server is on the bus;
    // a server that refuses the call later is reported through failed().
    bool show(const QString &summary, const QString &body);
    // The server's id of the notification last shown; 0 before the first.
    uint notificationId() const { return m_id; }

    static QString serviceName() { return QStringLiteral("org.freedesktop.Notifications"); }
    static QString objectPath() { return QStringLiteral("/org/freedesktop/Notifications"); }
    static QString openActionKey() { return QStringLiteral("open"); }

Q_SIGNALS:
    // The user chose to open the report; the token lets a Wayland compositor raise the window
    // (empty where the server sends none).
    void openRequested(const QString &activationToken);
    // The server refused the last notification; its text is to be shown another way.
    void failed();

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &actionKey);
    void onActivationToken(uint id, const QString &token);
    void onNotificationClosed(uint id, uint reason);

private:
    // The unique name of the program that owns the server's name; empty when there is none.
    QString serverOwner() const;
    void askCapabilities();
    void capabilitiesKnown(QDBusPendingCallWatcher *call, const QString &server);
    void sendPending();

    QDBusConnection m_bus;
    // The server the capabilities and the id are of (its unique name).
    QString m_server;
    std::optional<QStringList> m_capabilities;
    bool m_askingCapabilities = false;
    QString m_summary;
    QString m_body;
    uint m_id = 0;
    QString m_activationToken;
};
