#include "shell/ProgramIconEngine.h"

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QRectF>

namespace {
// The picture's design grid, as in packaging/icons/vantiro.svg: a square of this side.
constexpr qreal GridSide = 64;
constexpr QRgb SquareFill = 0xff1f5fbf;
constexpr QRgb SquareEdge = 0xff0d3a80;
constexpr qreal SquareEdgeWidth = 2;
constexpr QRectF Square(2, 2, 60, 60);
constexpr qreal SquareRadius = 12;
// The bar chart's bars, left to right.
constexpr QRectF Bars[] = {{13, 34, 9, 18}, {27.5, 22, 9, 30}, {42, 12, 9, 40}};
constexpr qreal BarRadius = 1;
} // namespace

void ProgramIconEngine::paintPicture(QPainter &painter, const QSize &size) {
    painter.scale(size.width() / GridSide, size.height() / GridSide);
    painter.setPen(QPen(QColor(SquareEdge), SquareEdgeWidth));
    painter.setBrush(QColor(SquareFill));
    painter.drawRoundedRect(Square, SquareRadius, SquareRadius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    for (const QRectF &bar : Bars)
        painter.drawRoundedRect(bar, BarRadius, BarRadius);
}

// Up to 64: the windows' icon on X11 is painted at every size listed when it is set, and 128
// and 256 would cost more than all the smaller sizes together. Desktops that show icons larger
// than that take them from the desktop entry's themed icon.
QList<QSize> ProgramIconEngine::availableSizes(QIcon::Mode, QIcon::State) {
    QList<QSize> sizes;
    for (const int size : {16, 22, 24, 32, 48, 64})
        sizes << QSize(size, size);
    return sizes;
}

QIconEngine *ProgramIconEngine::clone() const {
    return new ProgramIconEngine;
}

QString ProgramIconEngine::key() const {
    return QStringLiteral("VantiroProgramIconEngine");
}
