#pragma once

#include <QString>

// The program's name as users see it: captions, the tray's tool tip, the alert's header, the
// version line, and the keyring's service name (which must stay the same between versions).
inline QString productName() {
    return QStringLiteral("Vantiro Viewer");
}
