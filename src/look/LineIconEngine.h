#pragma once

#include "look/ActionIcon.h"
#include "look/PaintedIconEngine.h"

#include <QColor>

// Draws an action's picture as lines in one colour.
class LineIconEngine : public PaintedIconEngine {
public:
    LineIconEngine(ActionIcon::Action action, const QColor &colour);

    QIconEngine *clone() const override;
    QString key() const override;

protected:
    void paintPicture(QPainter &painter, const QSize &size) override;

private:
    // The picture in a square of side `side` at the painter's origin.
    void drawRefresh(QPainter &painter, qreal side) const;
    void drawClose(QPainter &painter, qreal side) const;
    void drawMore(QPainter &painter, qreal side, bool down) const;

    ActionIcon::Action m_action;
    QColor m_colour;
};
