/*
 * Sends the notification over D-Bus without waiting for the server's answers. show stores the
 * text; the first call asks for the server's capabilities, and the reply leads through
 * capabilitiesKnown to sendPending, which later calls reach directly. m_id ties the parts
 * together: the Notify reply sets it, the next Notify names it as the one to replace, and the
 * signal handlers compare against it. A closed notification or a refused call puts it back to 0.
 */
#include "shell/DesktopNotifications.h"

#include "core/ProductName.h"
#include "shell/ShellLog.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {
const QString Interface = QStringLiteral("org.freedesktop.Notifications");
// The server's own display time.
constexpr int ServerDefaultTimeout = -1;
} // namespace

DesktopNotifications::DesktopNotifications(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus) {
    // Without a bus there is nothing to subscribe to; show then returns false through isAvailable.
    if (!m_bus.isConnected())
        return;
    const QString service = serviceName();
    const QString path = objectPath();
    // These connections are matched by the text of the slot's signature at run time, so a changed
    // parameter type in a slot must be changed here too.
    m_bus.connect(service, path, Interface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(service, path, Interface, QStringLiteral("ActivationToken"), this,
                  SLOT(onActivationToken(uint, QString)));
    m_bus.connect(service, path, Interface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
}

bool DesktopNotifications::isAvailable() const {
    if (!m_bus.isConnected() || !m_bus.interface())
        return false;
    // A failed query yields false, so it reads as no server.
    return m_bus.interface()->isServiceRegistered(serviceName()).value();
}

bool DesktopNotifications::show(const QString &summary, const QString &body) {
    if (!isAvailable())
        return false;
    // Stored before the checks below, so a call made while the capabilities are still being asked
    // for replaces the waiting text: two quick calls then lead to one notification with the second
    // text.
    m_summary = summary;
    m_body = body;
    // Asked once per object. An empty list also counts as known, since the optional then holds a
    // value.
    if (m_capabilities) {
        sendPending();
        return true;
    }
    if (m_askingCapabilities)
        return true; // the latest text goes out once the server has answered
    m_askingCapabilities = true;
    const QDBusMessage ask = QDBusMessage::createMethodCall(serviceName(), objectPath(), Interface,
                                                            QStringLiteral("GetCapabilities"));
    auto *call = new QDBusPendingCallWatcher(m_bus.asyncCall(ask), this);
    connect(call, &QDBusPendingCallWatcher::finished, this,
            &DesktopNotifications::capabilitiesKnown);
    return true;
}

void DesktopNotifications::capabilitiesKnown(QDBusPendingCallWatcher *call) {
    call->deleteLater();
    m_askingCapabilities = false;
    const QDBusPendingReply<QStringList> reply = *call;
    // A server that cannot say what it offers gets a plain notification.
    m_capabilities = reply.isError() ? QStringList() : reply.value();
    sendPending();
}

void DesktopNotifications::sendPending() {
    // Needs m_capabilities to be set; both callers see to that.
    const QStringList &capabilities = *m_capabilities;
    QStringList actions;
    if (capabilities.contains(QLatin1String("actions"))) {
        const QString open = tr("Open report");
        // The list holds pairs of key and label. The "default" key stands for a click on the
        // notification itself, the other for a button.
        actions << QStringLiteral("default") << open << openActionKey() << open;
    }
    // Servers with body markup read the text as markup: site names are text, not tags.
    const QString body =
        capabilities.contains(QLatin1String("body-markup")) ? m_body.toHtmlEscaped() : m_body;
    const QVariantMap hints{{QStringLiteral("desktop-entry"), desktopEntryId()}};
    QDBusMessage notify = QDBusMessage::createMethodCall(serviceName(), objectPath(), Interface,
                                                         QStringLiteral("Notify"));
    // The order and the C++ types make up the call's D-Bus signature, so m_id must stay unsigned
    // and the timeout a plain int. An m_id of 0 asks for a new notification, another value
    // replaces that one.
    notify << productName() << m_id << desktopEntryId() << m_summary << body << actions << hints
           << ServerDefaultTimeout;
    auto *call = new QDBusPendingCallWatcher(m_bus.asyncCall(notify), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *done) {
        done->deleteLater();
        const QDBusPendingReply<uint> reply = *done;
        if (reply.isError()) {
            qCWarning(lcShell) << "The notification server refused the notification:"
                               << reply.error().message();
            // The next show then asks for a new notification instead of naming the old one.
            m_id = 0;
            Q_EMIT failed();
            return;
        }
        m_id = reply.value();
    });
}

void DesktopNotifications::onActionInvoked(uint id, const QString &actionKey) {
    // m_id is 0 while nothing is shown, so an id of 0 would match without the first test.
    if (id == 0 || id != m_id)
        return; // another program's notification
    if (actionKey == openActionKey() || actionKey == QLatin1String("default"))
        Q_EMIT openRequested(std::exchange(m_activationToken, QString()));
}

void DesktopNotifications::onActivationToken(uint id, const QString &token) {
    // Only kept here; it must arrive before the action signal to go out with that click.
    if (id != 0 && id == m_id)
        m_activationToken = token;
}

void DesktopNotifications::onNotificationClosed(uint id, uint) {
    // The next notification is a new one: a closed id must not be reused.
    if (id != 0 && id == m_id)
        m_id = 0;
}
