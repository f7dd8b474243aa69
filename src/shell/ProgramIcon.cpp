#include "shell/ProgramIcon.h"

#include "shell/SvgIconEngine.h"

#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <QWidget>

// The picture lives in a resource file of this static library; registering it explicitly
// keeps the linker from dropping it from the executable.
static void registerShellResources() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(vantiro_shell_icons);
        return true;
    }();
    Q_UNUSED(registered);
}

QIcon ProgramIcon::icon() {
    registerShellResources();
    return QIcon(new SvgIconEngine(QStringLiteral(":/shell/icons/vantiro.svg")));
}

QPixmap ProgramIcon::pixmap(int size, const QWidget *widget) {
    qreal ratio = 1.0;
    if (widget)
        ratio = widget->devicePixelRatioF();
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        ratio = screen->devicePixelRatio();
    return icon().pixmap(QSize(size, size), ratio);
}
