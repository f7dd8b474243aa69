#include "look/TreeLinesStyle.h"

#include "look/LayoutScale.h"
#include "look/ThemeColors.h"

#include <QPainter>
#include <QStyleOption>
#include <QWidget>

namespace {

// The expand arrow at 8 points (across, the way it points is half as long and one more), and
// the room the lines leave around it on either side of the cell's middle.
constexpr int DesignedArrow = 8;
constexpr int DesignedGap = 5;

} // namespace

TreeLinesStyle::TreeLinesStyle(QStyle *base)
    : QProxyStyle(base) {}

void TreeLinesStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                   QPainter *painter, const QWidget *widget) const {
    if (element != PE_IndicatorBranch) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const QFont font = widget ? widget->font() : QFont();
    const int arrow = arrowSize(font);
    drawTreeLines(option, painter, qMax(LayoutScale(font).pixels(DesignedGap), arrow / 2 + 1));
    if (option->state & State_Children)
        drawArrow(option, painter, arrow);
}

int TreeLinesStyle::arrowSize(const QFont &font) {
    return LayoutScale(font).pixels(DesignedArrow);
}

void TreeLinesStyle::drawArrow(const QStyleOption *option, QPainter *painter, int size) {
    // A solid triangle: down when the node is open, else towards the text.
    const QRectF cell = option->rect;
    const QPointF middle = cell.center();
    const double across = size / 2.0;
    const double along = size / 4.0 + 0.5;
    QPolygonF triangle;
    if (option->state & State_Open) {
        triangle << QPointF(middle.x() - across, middle.y() - along)
                 << QPointF(middle.x() + across, middle.y() - along)
                 << QPointF(middle.x(), middle.y() + along);
    } else {
        const double towards = option->direction == Qt::RightToLeft ? -1.0 : 1.0;
        triangle << QPointF(middle.x() - towards * along, middle.y() - across)
                 << QPointF(middle.x() - towards * along, middle.y() + across)
                 << QPointF(middle.x() + towards * along, middle.y());
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(option->palette.color(QPalette::Text));
    painter->drawPolygon(triangle);
    painter->restore();
}

QColor TreeLinesStyle::lineColour(const QPalette &palette) {
    return ThemeColors::mixed(palette.color(QPalette::Text), palette.color(QPalette::Base), 0.5);
}

void TreeLinesStyle::drawTreeLines(const QStyleOption *option, QPainter *painter, int gap) {
    // One branch cell: the column of one level of indentation beside one node. State_Item:
    // the node itself sits at this level; State_Sibling: a sibling follows further down;
    // State_Children: the node has an expand button here.
    const QRect cell = option->rect;
    const State state = option->state;
    const int midX = cell.x() + cell.width() / 2;
    const int midY = cell.y() + cell.height() / 2;
    if (!(state & State_Children))
        gap = 0;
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
