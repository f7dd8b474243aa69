#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// A notification server of our own (org.freedesktop.Notifications): records every Notify call
// and answers as a real server does, with the id of the notification (a new one, or the one
// replaced). serve() puts it on a bus.
class NotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Call {
        QString appName;
        uint replacesId;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout;
    };

    // Registers the server's object and its service name on bus.
    bool serve(const QDBusConnection &bus);

    QList<Call> calls;
    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body")};
    // Answers every Notify with an error.
    bool refuse = false;
    uint lastId = 0;

public Q_SLOTS:
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon,
                const QString &summary, const QString &body, const QStringList &actions,
                const QVariantMap &hints, int timeout, const QDBusMessage &message);
    QStringList GetServerInformation() { return {}; }

private:
    QString m_connectionName;
};
