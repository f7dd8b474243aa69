#pragma once

#include <QStyledItemDelegate>

class QTreeView;

// Draws the report tree's cells: a row's label loses its navy colour in the tree's current
// (focused) row, and a site's name, which spans the whole row, is drawn over the light grey
// of column 0 and the white of the counter columns, as if it ran on over the empty cells.
class ReportItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit ReportItemDelegate(QTreeView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    QTreeView *m_view;
};
