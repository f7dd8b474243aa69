#pragma once

class QWidget;

// Tells an X11 window manager and task bar that a top-level window is a notification: typed
// _NET_WM_WINDOW_TYPE_NOTIFICATION (utility for managers that do not know that type), left out
// of task bars and pagers (_NET_WM_STATE_SKIP_TASKBAR, _NET_WM_STATE_SKIP_PAGER) and kept
// above. Qt types a Qt::Tool window a utility window and names no skip states; it keeps states
// found on a window that is about to be mapped and sets the type only when the window is made.
// Elsewhere than on X11 it does nothing.
class NotificationWindowType {
public:
    // For a window whose native window exists and is not mapped yet: from its showEvent.
    static void apply(QWidget &window);
};
