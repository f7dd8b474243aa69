#pragma once

// Waiting for a program's top-level window, for the benchmarks that watch a program from the
// outside under X. The display must select SubstructureNotifyMask on the root window first.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstring>
#include <poll.h>

namespace bench {

// Whether the window's title begins with title.
inline bool hasTitle(Display *display, Window window, const char *title) {
    char *name = nullptr;
    if (!XFetchName(display, window, &name) || !name)
        return false;
    const bool same = std::strncmp(name, title, std::strlen(title)) == 0;
    XFree(name);
    return same;
}

// Hands the display's events to handle, in order, until it returns true (then true) or the
// deadline passes (then false).
template <typename Handle>
bool handleEventsUntil(Display *display, std::chrono::steady_clock::time_point deadline,
                       Handle handle) {
    pollfd watch{ConnectionNumber(display), POLLIN, 0};
    while (std::chrono::steady_clock::now() < deadline) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (handle(event))
                return true;
        }
        poll(&watch, 1, 100);
    }
    return false;
}

// The first window mapped with a title that begins with title; None at the deadline.
inline Window waitForMappedWindow(Display *display, const char *title,
                                  std::chrono::steady_clock::time_point deadline) {
    Window mapped = None;
    handleEventsUntil(display, deadline, [&](const XEvent &event) {
        if (event.type == MapNotify && hasTitle(display, event.xmap.window, title))
            mapped = event.xmap.window;
        return mapped != None;
    });
    return mapped;
}

} // namespace bench
