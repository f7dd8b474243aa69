#pragma once

#include <QString>

// The program's name as users see it: captions, the tray's tool tip, the alert's header, the
// version line, and the keyring's service name (which must stay the same between versions).
inline QString productName() {
    return QStringLiteral("Vantiro Viewer");
}

// The reverse-DNS name of the desktop entry, the icon and the AppStream component; also the
// application id a Wayland compositor matches the window with.
inline QString desktopEntryId() {
    return QStringLiteral("com.vantiro.Viewer");
}
