#pragma once

#include <QObject>
#include <QString>

class DesktopAlert;
class DesktopNotifications;

// Announces a fresh report: through the desktop's notification server when the user chose it
// and one is on the bus, otherwise (and whenever the server refuses) with the program's own
// desktop alert.
class ReportAnnouncer : public QObject {
    Q_OBJECT

public:
    // notifications may be null: only the program's own alert is then used.
    ReportAnnouncer(DesktopAlert &alert, DesktopNotifications *notifications,
                    QObject *parent = nullptr);

    void setUseDesktopNotifications(bool use) { m_useNotifications = use; }
    bool usesDesktopNotifications() const { return m_useNotifications; }
    // Whether desktop notifications are the better choice until the user has chosen: where a
    // notification server is on the bus right now, and always under Wayland (platformName as
    // QGuiApplication names it), where the own alert can neither place nor fade itself.
    bool desktopNotificationsByDefault(const QString &platformName) const;

    // text is the alert's message: lines broken with a line feed and a carriage return.
    void announce(const QString &text);
    // A message that only a notification server carries, where the user chose it: none
    // otherwise, and no alert of the program's own.
    void notify(const QString &text);

    // The text as a notification's body: plain lines, no empty lines at either end.
    static QString notificationBody(const QString &text);

Q_SIGNALS:
    // The user asked for the window from the announcement (its message or its action); the
    // activation token is empty unless the notification server sent one.
    void openRequested(const QString &activationToken);

private:
    void showAlert(const QString &text);

    DesktopAlert &m_alert;
    DesktopNotifications *m_notifications;
    bool m_useNotifications = false;
    QString m_text;
};
