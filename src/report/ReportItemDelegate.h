#pragma once

#include <QStyledItemDelegate>

class QTreeView;

// Draws the report tree's cells.
// - Backgrounds and text colours come from ReportColors for the view's palette, so they follow
//   a change of palette at run time.
// - A row's label loses its navy colour in the tree's current (focused) row.
// - A site's name runs on from column 0 over the site's counter cells, which are always
//   empty: every cell of a site's line draws its own background, then the part of the name
//   that falls inside it. The name is cut with an ellipsis only at the end of the last column.
class ReportItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit ReportItemDelegate(QTreeView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    void paintSiteCell(QPainter *painter, const QStyleOptionViewItem &option,
                       const QModelIndex &index) const;

    QTreeView *m_view;
};
