/*
 * Exports the notification interface on a bus and answers its calls from the fields a test sets.
 * serve() must come first, since it stores the connection name that a refusal is sent through.
 */
#include "NotificationServer.h"

bool NotificationServer::serve(const QDBusConnection &bus) {
    m_connectionName = bus.name();
    QDBusConnection connection(bus);
    return connection.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                     QDBusConnection::ExportAllSlots) &&
           connection.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

uint NotificationServer::Notify(const QString &appName, uint replacesId, const QString &appIcon,
                                const QString &summary, const QString &body,
                                const QStringList &actions, const QVariantMap &hints, int timeout,
                                const QDBusMessage &message) {
    if (refuse) {
        // The error is sent by hand; marking the reply as delayed keeps QtDBus from also sending
        // the 0 returned below.
        message.setDelayedReply(true);
        QDBusConnection(m_connectionName)
            .send(message.createErrorReply(QDBusError::AccessDenied, QStringLiteral("not now")));
        return 0;
    }
    calls << Call{appName, replacesId, appIcon, summary, body, actions, hints, timeout};
    // From 0, two new notifications get 7 and 14; one that replaces 7 gets 7 again.
    lastId = replacesId != 0 ? replacesId : lastId + 7;
    return lastId;
}
