#include "report/ReportItemDelegate.h"

#include "report/ReportColors.h"
#include "report/ReportTreeModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QTreeView>

ReportItemDelegate::ReportItemDelegate(QTreeView *view)
    : QStyledItemDelegate(view)
    , m_view(view) {}

void ReportItemDelegate::initStyleOption(QStyleOptionViewItem *option,
                                         const QModelIndex &index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    const ReportColors colours = ReportColors::forPalette(m_view->palette());
    const bool label = index.column() == 0;
    option->backgroundBrush = label ? colours.labelBackground : colours.counterBackground;
    QColor text = label ? colours.labelText : colours.counterText;
    if (label && index.data(ReportTreeModel::LevelRole).toInt() > 0) {
        const QModelIndex current = m_view->currentIndex();
        const bool focused =
            current.isValid() && current.siblingAtColumn(0) == index.siblingAtColumn(0);
        if (!focused)
            text = colours.rowLabelText;
    }
    option->palette.setColor(QPalette::Text, text);
}

void ReportItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const {
    if (index.data(ReportTreeModel::LevelRole).toInt() == 0)
        paintSiteCell(painter, option, index);
    else
        QStyledItemDelegate::paint(painter, option, index);
}

void ReportItemDelegate::paintSiteCell(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const {
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();

    // The cell itself: background, selection and focus, without text.
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    cell.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

    // The name, laid out from column 0 to the end of the last column, drawn inside this cell.
    const QModelIndex nameIndex = index.siblingAtColumn(0);
    QStyleOptionViewItem name = option;
    initStyleOption(&name, nameIndex);
    if (name.text.isEmpty())
        return;
    QRect line = index.column() == 0 ? option.rect : m_view->visualRect(nameIndex);
    const QHeaderView *header = m_view->header();
    const int lastColumn = ReportTreeModel::ColumnCount - 1;
    line.setRight(header->sectionViewportPosition(lastColumn) + header->sectionSize(lastColumn) -
                  1);
    name.rect = line;
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &name, widget)
                               .adjusted(margin, 0, -margin, 0);
    const QString text =
        QFontMetrics(name.font).elidedText(name.text, Qt::ElideRight, textRect.width());

    QPalette::ColorGroup group = QPalette::Normal;
    if (!(option.state & QStyle::State_Enabled))
        group = QPalette::Disabled;
    else if (!(option.state & QStyle::State_Active))
        group = QPalette::Inactive;
    const QPalette::ColorRole role =
        option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text;

    painter->save();
    painter->setClipRect(option.rect, Qt::IntersectClip);
    painter->setFont(name.font);
    painter->setPen(name.palette.color(group, role));
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter->restore();
}
