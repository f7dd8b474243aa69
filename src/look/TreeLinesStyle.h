#pragma once

#include <QProxyStyle>

// A tree view's style that draws the tree lines: dotted lines from every node to its parent's
// line and on to its next sibling, also between the top-level nodes, and the expand arrows
// between them. Styles such as Fusion draw only the arrows, and at one size for every font;
// these grow with the view's font as the windows' designed sizes do (LayoutScale). The lines
// take the colour halfway between the palette's text and base colours, so they show on light
// and dark palettes alike.
class TreeLinesStyle : public QProxyStyle {
    Q_OBJECT

public:
    // Takes ownership of base; null stands for the desktop's default style.
    explicit TreeLinesStyle(QStyle *base = nullptr);

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;

    static QColor lineColour(const QPalette &palette);
    // The expand arrow's size in pixels for a view's font: its length along the way it
    // points and its width across.
    static int arrowSize(const QFont &font);

private:
    static void drawTreeLines(const QStyleOption *option, QPainter *painter, int gap);
    static void drawArrow(const QStyleOption *option, QPainter *painter, int size);
};
