#pragma once

#include "look/PaintedIconEngine.h"

#include <QColor>

// Draws a picture as lines in one colour.
class LineIconEngine : public PaintedIconEngine {
public:
    // A circle with an arrowhead; a cross; two arrowheads pointing right; two pointing down.
    enum Picture { Refresh, Close, More, MoreBelow };

    LineIconEngine(Picture picture, const QColor &colour);

    QIconEngine *clone() const override;
    QString key() const override;

protected:
    void paintPicture(QPainter &painter, const QSize &size) override;

private:
    // The picture in a square of side `side` at the painter's origin.
    void drawRefresh(QPainter &painter, qreal side) const;
    void drawClose(QPainter &painter, qreal side) const;
    void drawMore(QPainter &painter, qreal side, bool down) const;

    Picture m_picture;
    QColor m_colour;
};
