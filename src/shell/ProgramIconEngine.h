#pragma once

#include "look/PaintedIconEngine.h"

// Paints the program's picture at each size asked: a blue rounded square with a white bar chart.
// It is drawn here rather than read from packaging/icons/vantiro.svg, the picture the desktop
// shows for the program, so that a start neither loads an SVG library nor parses a file; a test
// keeps the two alike.
class ProgramIconEngine : public PaintedIconEngine {
public:
    // The usual icon sizes up to 64, for consumers that pick from a list (the window's icon on
    // X11, the tray's D-Bus item).
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    QString key() const override;

protected:
    void paintPicture(QPainter &painter, const QSize &size) override;
};
