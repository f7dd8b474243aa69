#include "shell/ProgramIcon.h"

#include <QString>

// The pictures live in a resource file of this static library; registering them explicitly
// keeps the linker from dropping them from the executable.
static void registerShellResources() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(vantiro_shell_icons);
        return true;
    }();
    Q_UNUSED(registered);
}

QIcon ProgramIcon::icon() {
    registerShellResources();
    QIcon icon;
    for (int size : {16, 32, 48, 64})
        icon.addFile(QStringLiteral(":/shell/icons/vantiro-%1.png").arg(size), QSize(size, size));
    return icon;
}

QPixmap ProgramIcon::pixmap(int size) {
    return icon().pixmap(size, size);
}
