#include "look/LineIconEngine.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

LineIconEngine::LineIconEngine(Picture picture, const QColor &colour)
    : m_picture(picture)
    , m_colour(colour) {}

QIconEngine *LineIconEngine::clone() const {
    return new LineIconEngine(m_picture, m_colour);
}

QString LineIconEngine::key() const {
    return QStringLiteral("VantiroLineIconEngine");
}

void LineIconEngine::paintPicture(QPainter &painter, const QSize &size) {
    const qreal side = qMin(size.width(), size.height());
    painter.translate((size.width() - side) / 2, (size.height() - side) / 2);
    QPen pen(m_colour, qMax(1.5, side / 11));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    switch (m_picture) {
    case Refresh:
        drawRefresh(painter, side);
        break;
    case Close:
        drawClose(painter, side);
        break;
    case More:
        drawMore(painter, side, false);
        break;
    case MoreBelow:
        drawMore(painter, side, true);
        break;
    }
}

// A circle open at the top, with an arrowhead at its end pointing on around it.
void LineIconEngine::drawRefresh(QPainter &painter, qreal side) const {
    const qreal radius = side * 0.3;
    const QRectF circle(side / 2 - radius, side / 2 - radius, 2 * radius, 2 * radius);
    constexpr qreal StartDegrees = 60;  // counter-clockwise from three o'clock
    constexpr qreal SpanDegrees = -285; // drawn clockwise
    QPainterPath arc;
    arc.arcMoveTo(circle, StartDegrees);
    arc.arcTo(circle, StartDegrees, SpanDegrees);
    painter.drawPath(arc);

    // At the arc's end: the way on (clockwise tangent) and outward from the centre.
    const qreal end = qDegreesToRadians(StartDegrees + SpanDegrees);
    const QPointF tip = arc.currentPosition();
    const QPointF along(std::sin(end), std::cos(end));
    const QPointF outward(std::cos(end), -std::sin(end));
    const qreal head = side * 0.13;
    QPainterPath arrow;
    arrow.moveTo(tip + along * head);
    arrow.lineTo(tip - outward * head);
    arrow.lineTo(tip + outward * head);
    arrow.closeSubpath();
    painter.setBrush(m_colour);
    painter.drawPath(arrow);
}

// A cross.
void LineIconEngine::drawClose(QPainter &painter, qreal side) const {
    const qreal near = side * 0.28;
    const qreal far = side - near;
    painter.drawLine(QPointF(near, near), QPointF(far, far));
    painter.drawLine(QPointF(far, near), QPointF(near, far));
}

// Two arrowheads side by side, pointing right, or one above the other, pointing down (the same
// picture mirrored across its diagonal), in lines a little heavier than the other pictures':
// they are drawn smaller.
void LineIconEngine::drawMore(QPainter &painter, qreal side, bool down) const {
    QPen pen = painter.pen();
    pen.setWidthF(qMax(2.0, side / 8));
    painter.setPen(pen);
    const qreal top = side * 0.25;
    const qreal bottom = side - top;
    const qreal middle = side / 2;
    const qreal depth = side * 0.22;
    for (const qreal left : {side * 0.22, side * 0.52}) {
        QPointF arrow[] = {{left, top}, {left + depth, middle}, {left, bottom}};
        if (down) {
            for (QPointF &point : arrow)
                point = point.transposed();
        }
        painter.drawPolyline(arrow, 3);
    }
}
