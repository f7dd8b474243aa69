#include "look/TreeLinesStyle.h"

#include "look/ThemeColors.h"

#include <QPainter>
#include <QStyleOption>

namespace {

// Half the size of the expand button the lines stop short of.
constexpr int ButtonHalf = 5;

} // namespace

TreeLinesStyle::TreeLinesStyle(QStyle *base)
    : QProxyStyle(base) {}

void TreeLinesStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                   QPainter *painter, const QWidget *widget) const {
    if (element == PE_IndicatorBranch)
        drawTreeLines(option, painter);
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

QColor TreeLinesStyle::lineColour(const QPalette &palette) {
    return ThemeColors::mixed(palette.color(QPalette::Text), palette.color(QPalette::Base), 0.5);
}

void TreeLinesStyle::drawTreeLines(const QStyleOption *option, QPainter *painter) {
    // One branch cell: the column of one level of indentation beside one node. State_Item:
    // the node itself sits at this level; State_Sibling: a sibling follows further down;
    // State_Children: the node has an expand button here.
    const QRect cell = option->rect;
    const State state = option->state;
    const int midX = cell.x() + cell.width() / 2;
    const int midY = cell.y() + cell.height() / 2;
    const int gap = state & State_Children ? ButtonHalf : 0;
    const QBrush dots(lineColour(option->palette), Qt::Dense4Pattern);

    if (state & State_Item) {
        if (option->direction == Qt::RightToLeft)
            painter->fillRect(cell.left(), midY, midX - gap - cell.left(), 1, dots);
        else
            painter->fillRect(midX + gap, midY, cell.right() - midX - gap + 1, 1, dots);
    }
    if (state & State_Sibling)
        painter->fillRect(midX, midY + gap, 1, cell.bottom() - midY - gap + 1, dots);
    if (state & (State_Item | State_Sibling))
        painter->fillRect(midX, cell.y(), 1, midY - gap - cell.y(), dots);
}
