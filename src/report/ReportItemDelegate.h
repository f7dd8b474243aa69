#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <QPalette>
#include <QRect>
#include <QString>
#include <QStyledItemDelegate>

class QTreeView;

// Draws the report tree's cells.
// - Backgrounds and text colours come from ReportColors for the view's palette, so they follow
//   a change of palette at run time.
// - A row's label loses its navy colour in the tree's current (focused) row.
// - A cell's text that does not fit its column runs on over the following cells of the same
//   line as long as they are empty, from the cell's left edge: every cell of the run draws its
//   own background, then the part of the text that falls inside it. The text is cut with an
//   ellipsis only at the end of the run. A text that fits is drawn as usual.
// - The texts it measures and draws are the model's display texts, which stop at
//   ReportTreeModel::DisplayLimit characters: a name of megabytes costs what a long line costs.
// - A counter that is a plain integer ("137254") shows with the group separators of the view's
//   locale ("137,254", "137.254"); any other text shows as it is. Only the painting does this:
//   the model, copying and the CSV keep the text as the report sent it.
// - The trend column shows the row's sparkline on the left and its change on the right: a
//   rise green with ▲, a fall red with ▼, both made readable on the cell's background.
class ReportItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit ReportItemDelegate(QTreeView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    // Where a trend cell draws its sparkline and its change.
    struct TrendLayout {
        QRect sparkline;
        QRect change;
    };
    static TrendLayout trendLayout(const QRect &cell, const QFontMetrics &metrics);
    // The narrowest trend cell whose layout shows change whole beside the sparkline.
    static int trendCellWidth(qint64 change, const QFontMetrics &metrics);
    // The text index's cell shows, in the view's locale.
    QString cellText(const QModelIndex &index) const;
    // text as a counter cell shows it in locale: a plain integer ("-42", "137254", no sign
    // "+", no leading zero, no separators yet) with the locale's group separators, any other
    // text as it is.
    static QString counterText(const QString &text, const QLocale &locale);
    // The change as the cell shows it: "▲ +12", "▼ -5" or "0".
    static QString changeText(qint64 change);
    // The colour of a change's text (or a sparkline's line at change 0) on background.
    static QColor changeColour(qint64 change, const QPalette &palette, const QColor &background);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    // How a source's text runs on: whether it does, and where and what it draws.
    struct RunOnLayout {
        bool runsOn = false;
        QRect textRect;
        QString elidedText;
    };
    // What a layout depends on. The cells of one line share their source, so the layout is
    // made once for the line and kept until a cell asks with another key.
    struct RunOnKey {
        QString text;
        QFont font;
        QRect spanRect;
        const QStyle *style = nullptr;
        bool operator==(const RunOnKey &other) const = default;
    };

    // The nearest cell with text: index itself, or the nearest one to its left when every
    // cell between them is empty. Invalid when there is none.
    QModelIndex textSource(const QModelIndex &index) const;
    // The last column of the empty cells that follow source; source's own column when none.
    int runEnd(const QModelIndex &source) const;
    // The span from source's cell to the end of lastColumn, in viewport coordinates.
    QRect spanRect(const QModelIndex &source, int lastColumn) const;
    const RunOnLayout &runOnLayout(const QModelIndex &source, int lastColumn) const;
    // source's style options, laid out over the columns from its own to lastColumn.
    QStyleOptionViewItem spanOption(const QModelIndex &source, int lastColumn) const;
    QRect textRect(const QStyleOptionViewItem &option) const;
    void paintTrend(QPainter *painter, const QStyleOptionViewItem &option,
                    const QModelIndex &index) const;
    void paintRunOn(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                    const QModelIndex &source, const RunOnLayout &layout) const;

    QTreeView *m_view;
    mutable RunOnKey m_layoutKey;
    mutable RunOnLayout m_layout;
};
