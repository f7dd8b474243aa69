/*
 * Sets X11 window properties directly over the xcb connection Qt already holds. apply() fetches
 * that connection, and each setAtoms() call turns names into atoms and replaces one property with
 * the whole list. Without a connection, or for a widget that is not a window, nothing is sent.
 */
#include "shell/NotificationWindowType.h"

#include <QByteArrayList>
#include <QGuiApplication>
#include <QList>
#include <QWidget>

#include <cstdlib>
#include <xcb/xcb.h>

namespace {
xcb_connection_t *x11Connection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

QList<xcb_atom_t> internAtoms(xcb_connection_t *connection, const QByteArrayList &names) {
    // All requests are sent before the first reply is awaited, so several names cost about one
    // round trip.
    QList<xcb_intern_atom_cookie_t> cookies;
    for (const QByteArray &name : names)
        cookies << xcb_intern_atom(connection, 0, quint16(name.size()), name.constData());
    QList<xcb_atom_t> atoms;
    for (const xcb_intern_atom_cookie_t &cookie : cookies) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
        if (reply && reply->atom != XCB_ATOM_NONE)
            atoms << reply->atom;
        // xcb hands over the reply as malloc memory; free() also accepts the null of a failed
        // request.
        std::free(reply);
    }
    return atoms;
}

void setAtoms(xcb_connection_t *connection, xcb_window_t window, const QByteArray &property,
              const QByteArrayList &values) {
    const QList<xcb_atom_t> name = internAtoms(connection, {property});
    const QList<xcb_atom_t> atoms = internAtoms(connection, values);
    // A failed name leaves atoms shorter than values: with 2 of 3 the property stays untouched
    // instead of being written in part.
    if (name.isEmpty() || atoms.size() != values.size())
        return;
    // 32 is the bits per element, and the length counts elements, not bytes.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, name.first(), XCB_ATOM_ATOM, 32,
                        quint32(atoms.size()), atoms.constData());
}
} // namespace

void NotificationWindowType::apply(QWidget &window) {
    xcb_connection_t *connection = x11Connection();
    if (!connection || !window.isWindow())
        return;
    const auto id = xcb_window_t(window.winId());
    setAtoms(connection, id, QByteArrayLiteral("_NET_WM_WINDOW_TYPE"),
             {QByteArrayLiteral("_NET_WM_WINDOW_TYPE_NOTIFICATION"),
              QByteArrayLiteral("_NET_WM_WINDOW_TYPE_UTILITY")});
    // Read by the window manager when the window is mapped, which follows the show event.
    setAtoms(connection, id, QByteArrayLiteral("_NET_WM_STATE"),
             {QByteArrayLiteral("_NET_WM_STATE_SKIP_TASKBAR"),
              QByteArrayLiteral("_NET_WM_STATE_SKIP_PAGER"),
              QByteArrayLiteral("_NET_WM_STATE_ABOVE")});
    // xcb only queues requests; this sends them now.
    xcb_flush(connection);
}
