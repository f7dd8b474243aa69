#include "look/LineIconEngine.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

LineIconEngine::LineIconEngine(ActionIcon::Action action, const QColor &colour)
    : m_action(action)
    , m_colour(colour) {}

QIconEngine *LineIconEngine::clone() const {
    return new LineIconEngine(m_action, m_colour);
}

QString LineIconEngine::key() const {
    return QStringLiteral("VantiroLineIconEngine");
}

void LineIconEngine::paintPicture(QPainter &painter, const QSize &size) {
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(size.width(), size.height());
    painter.translate((size.width() - side) / 2, (size.height() - side) / 2);
    QPen pen(m_colour, qMax(1.5, side / 11));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    if (m_action == ActionIcon::Refresh)
        drawRefresh(painter, side);
    else
        drawClose(painter, side);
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
