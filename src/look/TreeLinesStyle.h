#pragma once

#include <QProxyStyle>

// A tree view's style that draws the tree lines: dotted lines from every node to its parent's
// line and on to its next sibling, also between the top-level nodes, under the base style's
// expand buttons. Styles such as Fusion draw only the buttons. The lines take the colour
// halfway between the palette's text and base colours, so they show on light and dark
// palettes alike.
class TreeLinesStyle : public QProxyStyle {
    Q_OBJECT

public:
    // Takes ownership of base; null stands for the desktop's default style.
    explicit TreeLinesStyle(QStyle *base = nullptr);

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;

    static QColor lineColour(const QPalette &palette);

private:
    static void drawTreeLines(const QStyleOption *option, QPainter *painter);
};
