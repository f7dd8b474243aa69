/*
 * Finds out whether something can show a tray icon, over D-Bus (StatusNotifier) or X11 (system
 * tray selection), and emits hostAppeared() when one comes up. D-Bus signals and the X11 event
 * filter are only hints: each leads to announceIfPresent(), which asks again before it emits. Two
 * hints for one host can therefore emit the signal twice. The disappearance of a host is not
 * announced.
 */
#include "shell/TrayHostWatcher.h"

#include "shell/ShellLog.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>

#include <cstdlib>
#include <xcb/xcb.h>

namespace {
const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WatcherPath = QStringLiteral("/StatusNotifierWatcher");
// The limit for the property call; a watcher that does not answer in time counts as having no
// host.
constexpr int AnswerWaitMs = 1000;

// Null on platforms other than xcb, which turns each X11 step into a no-op.
xcb_connection_t *x11Connection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t *connection, const QByteArray &name) {
    // The 0 lets the server create a name it does not know yet, so XCB_ATOM_NONE means that the
    // request failed.
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, quint16(name.size()), name.constData());
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The tray of the default screen, as Qt's own tray icon uses it.
xcb_atom_t trayAtom(xcb_connection_t *connection) {
    return internAtom(connection, QByteArrayLiteral("_NET_SYSTEM_TRAY_S0"));
}

xcb_window_t rootWindow(xcb_connection_t *connection) {
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // XCB_WINDOW_NONE when the server lists no screen.
    return screens.rem > 0 ? screens.data->root : xcb_window_t(XCB_WINDOW_NONE);
}
} // namespace

TrayHostWatcher::TrayHostWatcher(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus) {
    if (m_bus.isConnected()) {
        auto *watcher = new QDBusServiceWatcher(WatcherService, m_bus,
                                                QDBusServiceWatcher::WatchForRegistration, this);
        // A watcher that has just registered may have no host yet; then nothing is emitted here,
        // and its StatusNotifierHostRegistered signal brings the next check.
        connect(watcher, &QDBusServiceWatcher::serviceRegistered, this,
                &TrayHostWatcher::announceIfPresent);
        // A watcher whose host registers after the watcher itself.
        m_bus.connect(WatcherService, WatcherPath, WatcherService,
                      QStringLiteral("StatusNotifierHostRegistered"), this,
                      SLOT(onHostRegistered()));
    }
    watchX11Tray();
}

TrayHostWatcher::~TrayHostWatcher() {
    // The application object may already be gone. Removing a filter that was not installed does
    // nothing.
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

bool TrayHostWatcher::hostPresent() const {
    return hostPresentNow(m_bus);
}

bool TrayHostWatcher::hostPresentNow(const QDBusConnection &bus) {
    // X11 is asked only when D-Bus gives no host.
    return statusNotifierHostPresent(bus) || x11TrayPresent();
}

bool TrayHostWatcher::statusNotifierHostPresent(const QDBusConnection &bus) {
    // Asked first, so the blocking call below goes only to a service that is registered.
    if (!bus.isConnected() || !bus.interface() ||
        !bus.interface()->isServiceRegistered(WatcherService).value())
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        WatcherService, WatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << WatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusMessage reply = bus.call(get, QDBus::Block, AnswerWaitMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    // Get wraps the property in a variant; a reply of another type converts to false.
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

bool TrayHostWatcher::x11TrayPresent() {
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return false;
    const xcb_atom_t tray = trayAtom(connection);
    if (tray == XCB_ATOM_NONE)
        return false;
    // A running tray owns this selection, so an owner other than XCB_WINDOW_NONE means that a tray
    // is there.
    const xcb_get_selection_owner_cookie_t cookie = xcb_get_selection_owner(connection, tray);
    xcb_get_selection_owner_reply_t *reply =
        xcb_get_selection_owner_reply(connection, cookie, nullptr);
    const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
    // xcb replies belong to the caller; free() accepts the null of a failed request.
    std::free(reply);
    return owned;
}

void TrayHostWatcher::watchX11Tray() {
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    m_managerAtom = internAtom(connection, QByteArrayLiteral("MANAGER"));
    const xcb_window_t root = rootWindow(connection);
    // Without the root window or the atom no filter is installed, so nativeEventFilter() does not
    // run with an unset atom.
    if (root == XCB_WINDOW_NONE || m_managerAtom == XCB_ATOM_NONE)
        return;
    // A new tray owner announces itself to the root window's structure listeners; the
    // program's other interests in the root window are kept.
    xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, root), nullptr);
    // Setting the event mask replaces the old one, so the new bit is added to this client's
    // current mask. If that mask cannot be read, only the new bit is set.
    const quint32 mask =
        (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    std::free(attributes);
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    // xcb buffers requests; the flush makes the new mask reach the server now.
    xcb_flush(connection);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

bool TrayHostWatcher::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks events sent by another client, as these announcements are: 161 & 0x7f
    // gives 33, XCB_CLIENT_MESSAGE.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto *client = static_cast<const xcb_client_message_event_t *>(message);
    // Any screen's tray: whether it serves the program is asked again.
    if (client->type == m_managerAtom && client->format == 32) {
        qCDebug(lcShell) << "an X11 tray host came up";
        // Queued, so that the blocking D-Bus and X11 questions run after this event has been
        // dispatched.
        QMetaObject::invokeMethod(this, &TrayHostWatcher::announceIfPresent, Qt::QueuedConnection);
    }
    // The event is only observed; false lets Qt and other filters handle it too.
    return false;
}

void TrayHostWatcher::onHostRegistered() {
    announceIfPresent();
}

void TrayHostWatcher::announceIfPresent() {
    if (hostPresent()) {
        qCDebug(lcShell) << "a tray host is present";
        Q_EMIT hostAppeared();
    }
}
