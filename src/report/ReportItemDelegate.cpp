#include "report/ReportItemDelegate.h"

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
    if (index.column() != 0 || index.data(ReportTreeModel::LevelRole).toInt() == 0)
        return;
    const QModelIndex current = m_view->currentIndex();
    if (current.isValid() && current.siblingAtColumn(0) == index.siblingAtColumn(0))
        option->palette.setBrush(QPalette::Text, m_view->palette().brush(QPalette::Text));
}

void ReportItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const {
    const bool spannedSite = index.column() == 0 &&
                             index.data(ReportTreeModel::LevelRole).toInt() == 0 &&
                             m_view->isFirstColumnSpanned(index.row(), index.parent());
    if (!spannedSite) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const int split = m_view->header()->sectionViewportPosition(1);
    QRect labelPart = opt.rect;
    labelPart.setRight(qMin(opt.rect.right(), split - 1));
    QRect counterPart = opt.rect;
    counterPart.setLeft(qMax(opt.rect.left(), split));
    painter->fillRect(labelPart, index.siblingAtColumn(0).data(Qt::BackgroundRole).value<QColor>());
    if (counterPart.isValid()) {
        const QModelIndex counter = index.siblingAtColumn(1);
        painter->fillRect(counterPart, counter.data(Qt::BackgroundRole).value<QColor>());
    }
    opt.backgroundBrush = Qt::NoBrush;
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}
