#pragma once

#include "look/ActionIcon.h"

#include <QColor>
#include <QIconEngine>

class QPainter;

// Draws an action's picture as lines at every size asked for, so that it is never a scaled
// bitmap; the disabled and selected forms are the style's, made from it.
class LineIconEngine : public QIconEngine {
public:
    LineIconEngine(ActionIcon::Action action, const QColor &colour);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    // size in device pixels; the pixmap carries scale as its device pixel ratio.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    QString key() const override;

private:
    // The picture in a square of side `side` at the painter's origin.
    void draw(QPainter &painter, qreal side) const;
    void drawRefresh(QPainter &painter, qreal side) const;
    void drawClose(QPainter &painter, qreal side) const;

    ActionIcon::Action m_action;
    QColor m_colour;
};
