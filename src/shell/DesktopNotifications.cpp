/*
 * Sends a report's text to the notification server over D-Bus and turns the server's signals into
 * openRequested. show stores the text and returns without waiting for the notification itself: it
 * goes out at once when the server's capabilities are known, otherwise once capabilitiesKnown has
 * the answer. m_server, m_capabilities and m_id belong together and are reset together when
 * another program owns the name. The id from the server's reply links later signals to this
 * notification and lets the next one replace it.
 */
#include "shell/DesktopNotifications.h"

#include "core/ProductName.h"
#include "look/ServiceText.h"
#include "shell/ShellLog.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QVariantMap>

namespace {
const QString Interface = QStringLiteral("org.freedesktop.Notifications");
// The server's own display time.
constexpr int ServerDefaultTimeout = -1;
} // namespace

// Listens on the well-known name, not on one owner's unique name, so a server that takes the name
// over later is heard without connecting again. Without a bus nothing is connected, and show
// returns false.
DesktopNotifications::DesktopNotifications(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus) {
    if (!m_bus.isConnected())
        return;
    const QString service = serviceName();
    const QString path = objectPath();
    m_bus.connect(service, path, Interface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(service, path, Interface, QStringLiteral("ActivationToken"), this,
                  SLOT(onActivationToken(uint, QString)));
    m_bus.connect(service, path, Interface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
}

QString DesktopNotifications::serverOwner() const {
    if (!m_bus.isConnected() || !m_bus.interface())
        return QString();
    // This call waits for the bus's answer. When nobody owns the name the reply is an error, which
    // becomes the empty string that callers read as no server.
    const QDBusReply<QString> owner = m_bus.interface()->serviceOwner(serviceName());
    return owner.isValid() ? owner.value() : QString();
}

bool DesktopNotifications::isAvailable() const {
    return !serverOwner().isEmpty();
}

QString DesktopNotifications::bodyFor(const QString &body, const QStringList &capabilities) {
    QString shown = ServiceText::lines(body);
    if (!capabilities.contains(QLatin1String("body-markup")))
        return shown;
    // Site names are text, not tags; and markup (XML) holds no half of a surrogate pair alone
    // and neither U+FFFE nor U+FFFF.
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QChar c = shown.at(i);
        // A proper pair is stepped over as a whole; a high half at the very end has no partner and
        // is replaced. Each replacement is one unit for one, so the index stays right.
        if (c.isHighSurrogate() && i + 1 < shown.size() && shown.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate() || c == QChar(0xFFFE) || c == QChar(0xFFFF))
            shown[i] = QChar::ReplacementCharacter;
    }
    // Escaping comes last and only for servers that read markup: "A & B" goes out as "A &amp; B"
    // there, while a plain server would show those extra characters to the user.
    return shown.toHtmlEscaped();
}

bool DesktopNotifications::show(const QString &summary, const QString &body) {
    const QString server = serverOwner();
    if (server.isEmpty())
        return false;
    // Stored before anything is sent, so when show is called twice while the question is open,
    // only the second text goes out.
    m_summary = summary;
    m_body = body;
    if (server != m_server) {
        // Another program serves now: what it offers and its notifications' ids are its own.
        m_server = server;
        m_capabilities.reset();
        m_id = 0;
    }
    // Tests whether the answer is in, not whether it lists anything: an empty list is a known
    // answer too and is not asked for again.
    if (m_capabilities) {
        sendPending();
        return true;
    }
    if (!m_askingCapabilities)
        askCapabilities();
    // Otherwise the latest text goes out once the server has answered.
    return true;
}

void DesktopNotifications::askCapabilities() {
    m_askingCapabilities = true;
    const QString server = m_server;
    const QDBusMessage ask = QDBusMessage::createMethodCall(server, objectPath(), Interface,
                                                            QStringLiteral("GetCapabilities"));
    auto *call = new QDBusPendingCallWatcher(m_bus.asyncCall(ask), this);
    // The lambda keeps the name of the server that was asked, since m_server may have changed by
    // the time the answer arrives.
    connect(call, &QDBusPendingCallWatcher::finished, this,
            [this, server](QDBusPendingCallWatcher *done) { capabilitiesKnown(done, server); });
}

void DesktopNotifications::capabilitiesKnown(QDBusPendingCallWatcher *call, const QString &server) {
    call->deleteLater();
    // Cleared before the comparison, because askCapabilities sets it again. If show met server B
    // while A's answer was pending, it asked nothing; A's answer then lands here and B is asked.
    m_askingCapabilities = false;
    if (server != m_server) {
        // The answer of a server that has since been replaced.
        askCapabilities();
        return;
    }
    const QDBusPendingReply<QStringList> reply = *call;
    // A server that cannot say what it offers gets a plain notification.
    m_capabilities = reply.isError() ? QStringList() : reply.value();
    sendPending();
}

// Needs m_capabilities to be set, as it is read unchecked; show tests it and capabilitiesKnown
// fills it just before the call.
void DesktopNotifications::sendPending() {
    const QStringList &capabilities = *m_capabilities;
    QStringList actions;
    if (capabilities.contains(QLatin1String("actions"))) {
        const QString open = tr("Open report");
        // The list is flat, key then label, so the two actions make four strings.
        actions << QStringLiteral("default") << open << openActionKey() << open;
    }
    const QVariantMap hints{{QStringLiteral("desktop-entry"), desktopEntryId()}};
    QDBusMessage notify =
        QDBusMessage::createMethodCall(m_server, objectPath(), Interface, QStringLiteral("Notify"));
    // Order and types follow the signature of Notify. m_id names the notification to replace, and
    // 0 asks for a new one.
    notify << productName() << m_id << desktopEntryId() << ServiceText::line(m_summary)
           << bodyFor(m_body, capabilities) << actions << hints << ServerDefaultTimeout;
    auto *call = new QDBusPendingCallWatcher(m_bus.asyncCall(notify), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *done) {
        done->deleteLater();
        const QDBusPendingReply<uint> reply = *done;
        if (reply.isError()) {
            qCWarning(lcShell) << "The notification server refused the notification:"
                               << reply.error().message();
            // With no valid id left, the next show asks for a new notification and late signals
            // are ignored.
            m_id = 0;
            Q_EMIT failed();
            return;
        }
        m_id = reply.value();
    });
}

void DesktopNotifications::onActionInvoked(uint id, const QString &actionKey) {
    if (id == 0 || id != m_id)
        return; // another program's notification
    if (actionKey == openActionKey() || actionKey == QLatin1String("default"))
        Q_EMIT openRequested(std::exchange(m_activationToken, QString()));
}

void DesktopNotifications::onActivationToken(uint id, const QString &token) {
    // The token comes in a signal of its own ahead of the action, so it is kept until
    // onActionInvoked picks it up.
    if (id != 0 && id == m_id)
        m_activationToken = token;
}

void DesktopNotifications::onNotificationClosed(uint id, uint) {
    // The next notification is a new one: a closed id must not be reused.
    if (id != 0 && id == m_id)
        m_id = 0;
}
