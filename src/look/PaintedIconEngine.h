#pragma once

#include <QIconEngine>
#include <QList>
#include <QPixmap>

class QPainter;

// An icon engine that paints its picture afresh for every size asked for, so that it is never a
// scaled bitmap; the disabled and selected forms are the style's, made from it. The picture
// itself is painted once per size: every top-level window asks for the program's icon at all
// its sizes (the window's icon on X11).
class PaintedIconEngine : public QIconEngine {
public:
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    // size in device pixels (QIcon::pixmap() multiplies it by the ratio); the pixmap carries
    // scale as its device pixel ratio.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;

protected:
    // Paints the picture, anti-aliased, over a transparent pixmap of this size in device pixels.
    virtual void paintPicture(QPainter &painter, const QSize &size) = 0;

private:
    QPixmap picture(const QSize &size, qreal scale);

    // The pictures painted so far. The disabled and selected forms are not kept: the style makes
    // them from the palette, which may change.
    QList<QPixmap> m_pictures;
};
