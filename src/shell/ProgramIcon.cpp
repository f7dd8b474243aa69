/*
 * Supplies the program's picture as an icon drawn by ProgramIconEngine or as a pixmap.
 */
#include "shell/ProgramIcon.h"

#include "shell/ProgramIconEngine.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

QIcon ProgramIcon::icon() {
    return QIcon(new ProgramIconEngine);
}

QPixmap ProgramIcon::pixmap(int size, const QWidget *widget) {
    qreal ratio = 1.0;
    if (widget)
        ratio = widget->devicePixelRatioF();
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        ratio = screen->devicePixelRatio();
    // Size is in logical pixels: 16 at a ratio of 2 asks for 32.
    return icon().pixmap(QSize(size, size), ratio);
}
