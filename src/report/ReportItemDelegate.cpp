/*
 * Paints the cells of the report tree. paint sends the trend column to paintTrend; for other
 * columns it looks left for the cell whose text may cover this one, and if that text is too wide
 * for its own column, each cell of the run draws its slice of it through paintRunOn. Remaining
 * cells take the standard painting. The paths share initStyleOption for colours and fonts, and
 * runOnLayout keeps the last layout, so neighbouring cells of a run need not measure the text
 * again.
 */
#include "report/ReportItemDelegate.h"

#include "look/ThemeColors.h"
#include "report/CounterText.h"
#include "report/ReportColors.h"
#include "report/ReportTreeModel.h"
#include "report/RowTrend.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QPolygonF>
#include <QTreeView>
#include <algorithm>

namespace {

QString textOf(const QModelIndex &index) {
    return index.data(Qt::DisplayRole).toString();
}

bool isCounterColumn(int column) {
    return column >= 1 && column <= 4;
}

// An option without a widget falls back to the application's style.
QStyle *styleOf(const QStyleOptionViewItem &option) {
    return option.widget ? option.widget->style() : QApplication::style();
}

} // namespace

ReportItemDelegate::ReportItemDelegate(QTreeView *view)
    : QStyledItemDelegate(view)
    , m_view(view) {}

void ReportItemDelegate::initStyleOption(QStyleOptionViewItem *option,
                                         const QModelIndex &index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // The view's own locale: the option's has Qt's item views' OmitGroupSeparator.
    if (isCounterColumn(index.column()))
        option->text = counterText(option->text, m_view->locale());
    const ReportColors colours = ReportColors::forPalette(m_view->palette());
    const bool label = index.column() == 0;
    option->backgroundBrush = label ? colours.labelBackground : colours.counterBackground;
    QColor text = label ? colours.labelText : colours.counterText;
    // Only nodes below the top level get the row label colour. The row counts as focused whichever
    // of its columns is current, hence the comparison of the two column 0 siblings.
    if (label && index.data(ReportTreeModel::LevelRole).toInt() > 0) {
        const QModelIndex current = m_view->currentIndex();
        const bool focused =
            current.isValid() && current.siblingAtColumn(0) == index.siblingAtColumn(0);
        if (!focused)
            text = colours.rowLabelText;
    }
    // Set without a colour group, so it holds for active, inactive and disabled views; selected
    // text uses HighlightedText and is not touched.
    option->palette.setColor(QPalette::Text, text);
}

// Gives the text as the cell shows it, with the same separators as initStyleOption, for callers
// that do not paint.
QString ReportItemDelegate::cellText(const QModelIndex &index) const {
    const QString text = textOf(index);
    return isCounterColumn(index.column()) ? counterText(text, m_view->locale()) : text;
}

QString ReportItemDelegate::counterText(const QString &text, const QLocale &locale) {
    return CounterText::inLocale(text, locale);
}

void ReportItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const {
    // Handled first, so that an empty display text in the trend column is not taken for part of a
    // run.
    if (index.column() == ReportTreeModel::TrendColumn) {
        paintTrend(painter, option, index);
        return;
    }
    const QModelIndex source = textSource(index);
    const int lastColumn = source.isValid() ? runEnd(source) : -1;
    // A source whose right neighbour has text forms no run and needs no layout.
    if (source.isValid() && lastColumn != source.column()) {
        const RunOnLayout &layout = runOnLayout(source, lastColumn);
        if (layout.runsOn) {
            paintRunOn(painter, option, index, source, layout);
            return;
        }
    }
    QStyledItemDelegate::paint(painter, option, index);
}

// Finds the nearest cell with text, from index itself leftwards; an invalid result means all of
// them down to column 0 are empty. index must be valid, since the walk stops only at a text or at
// column 0.
QModelIndex ReportItemDelegate::textSource(const QModelIndex &index) const {
    QModelIndex source = index;
    while (textOf(source).isEmpty()) {
        if (source.column() == 0)
            return {};
        source = source.siblingAtColumn(source.column() - 1);
    }
    return source;
}

// Returns the last column of the empty cells that follow source. With texts "www", "", "", "7", ""
// and source in column 0 the result is 2; with no empty neighbour it is source's own column.
int ReportItemDelegate::runEnd(const QModelIndex &source) const {
    int last = source.column();
    while (last + 1 < ReportTreeModel::ColumnCount &&
           textOf(source.siblingAtColumn(last + 1)).isEmpty())
        ++last;
    return last;
}

QRect ReportItemDelegate::spanRect(const QModelIndex &source, int lastColumn) const {
    // The tree column's rect starts after the branch lines and the indentation.
    QRect rect = m_view->visualRect(source);
    const QHeaderView *header = m_view->header();
    // QRect's right edge is inclusive: a section at 100 that is 50 wide ends at 149.
    rect.setRight(header->sectionViewportPosition(lastColumn) + header->sectionSize(lastColumn) -
                  1);
    return rect;
}

const ReportItemDelegate::RunOnLayout &ReportItemDelegate::runOnLayout(const QModelIndex &source,
                                                                       int lastColumn) const {
    // The key holds what the layout is computed from. The rectangle covers scrolling, resized
    // columns and the run's end, so the cells of one run share a key while a change in any of
    // these brings a new layout. Anything further that comes to affect the layout has to join the
    // key, or old results would be drawn.
    RunOnKey key{textOf(source), m_view->font(), spanRect(source, lastColumn), m_view->style()};
    const QVariant font = source.data(Qt::FontRole);
    // The item's font wins where it sets an attribute, and the view's font fills in the rest.
    if (font.isValid())
        key.font = qvariant_cast<QFont>(font).resolve(key.font);
    if (key == m_layoutKey)
        return m_layout;

    m_layoutKey = key;
    // Reset before the early return below, so that "does not run on" is remembered for this key
    // too. The reference handed out refers to the one stored layout and changes with the next call
    // for another key.
    m_layout = RunOnLayout();
    // Only a text too wide for its own column runs on.
    const QStyleOptionViewItem own = spanOption(source, source.column());
    if (own.fontMetrics.horizontalAdvance(own.text) <= textRect(own).width())
        return m_layout;
    const QStyleOptionViewItem span = spanOption(source, lastColumn);
    m_layout.runsOn = true;
    m_layout.textRect = textRect(span);
    m_layout.elidedText =
        span.fontMetrics.elidedText(span.text, Qt::ElideRight, m_layout.textRect.width());
    return m_layout;
}

QStyleOptionViewItem ReportItemDelegate::spanOption(const QModelIndex &source,
                                                    int lastColumn) const {
    QStyleOptionViewItem span;
    span.initFrom(m_view);
    span.widget = m_view;
    initStyleOption(&span, source);
    // Has to follow initFrom, which sets the rectangle to that of the whole view.
    span.rect = spanRect(source, lastColumn);
    return span;
}

QRect ReportItemDelegate::textRect(const QStyleOptionViewItem &option) const {
    QStyle *style = styleOf(option);
    // The same margin Qt's common style keeps beside an item's text, so a run-on text starts where
    // the standard painting would put it.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
    return style->subElementRect(QStyle::SE_ItemViewItemText, &option, option.widget)
        .adjusted(margin, 0, -margin, 0);
}

void ReportItemDelegate::paintRunOn(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index, const QModelIndex &source,
                                    const RunOnLayout &layout) const {
    QStyle *style = styleOf(option);

    // The cell itself: background, selection and focus, without text.
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    cell.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, option.widget);

    // The source's text, laid out from the source's left edge to the end of the run and
    // drawn inside this cell.
    QStyleOptionViewItem sourceOption = option;
    // Font and text colour come from the source, so the text looks the same in each cell it
    // crosses; only its selection and enabled state follow the cell being painted.
    initStyleOption(&sourceOption, source);

    QPalette::ColorGroup group = QPalette::Normal;
    if (!(option.state & QStyle::State_Enabled))
        group = QPalette::Disabled;
    else if (!(option.state & QStyle::State_Active))
        group = QPalette::Inactive;
    const QPalette::ColorRole role =
        option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text;

    painter->save();
    // Intersecting keeps the clip the view may already have set.
    painter->setClipRect(option.rect, Qt::IntersectClip);
    painter->setFont(sourceOption.font);
    painter->setPen(sourceOption.palette.color(group, role));
    // The rectangle is the whole run's, not the cell's. If the text starts at x = 24 and this cell
    // covers 120 to 199, the clip lets through the part that begins 96 pixels into the text, and
    // the neighbours' slices join without a seam.
    painter->drawText(layout.textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      layout.elidedText);
    painter->restore();
}

namespace {
constexpr int TrendMargin = 3; // on either side of the cell, and between its two parts

int sparklineWidth(int innerWidth, const QFontMetrics &metrics) {
    return qMin(innerWidth / 2, metrics.averageCharWidth() * 7);
}
} // namespace

// Puts the sparkline on the left and the change on the right. In a cell 100 wide with an average
// character of 8, the inner width is 94, the sparkline gets 47 (half, less than 7 * 8 = 56), and
// the change starts 53 from the cell's left edge with 44 left for it.
ReportItemDelegate::TrendLayout ReportItemDelegate::trendLayout(const QRect &cell,
                                                                const QFontMetrics &metrics) {
    const QRect inner = cell.adjusted(TrendMargin, 2, -TrendMargin, -2);
    const int sparkline = sparklineWidth(inner.width(), metrics);
    TrendLayout layout;
    layout.sparkline = QRect(inner.left(), inner.top(), sparkline, inner.height());
    layout.change = QRect(inner.left() + sparkline + TrendMargin, inner.top(),
                          inner.width() - sparkline - TrendMargin, inner.height());
    return layout;
}

int ReportItemDelegate::trendCellWidth(qint64 change, const QFontMetrics &metrics) {
    // With the whole sparkline: the change gets the rest, so it is never narrower than this.
    return 3 * TrendMargin + metrics.averageCharWidth() * 7 +
           metrics.horizontalAdvance(changeText(change)) + 1;
}

// The arrow repeats the sign, so the direction does not depend on colour alone. Digits are not
// grouped: 1234 gives "▲ +1234".
QString ReportItemDelegate::changeText(qint64 change) {
    if (change > 0)
        return QStringLiteral("\u25B2 +") + QString::number(change);
    if (change < 0)
        // Through the unsigned type: the smallest change has no positive counterpart.
        return QStringLiteral("\u25BC -") + QString::number(0 - quint64(change));
    return QStringLiteral("0");
}

QColor ReportItemDelegate::changeColour(qint64 change, const QPalette &palette,
                                        const QColor &background) {
    static const QColor designedRise(0x1B, 0x7F, 0x2A);
    static const QColor designedFall(0xB0, 0x1E, 0x1E);
    // A change of 0 keeps the palette's text colour.
    QColor colour = palette.color(QPalette::Text);
    if (change > 0)
        colour = ThemeColors::adapted(designedRise, palette);
    else if (change < 0)
        colour = ThemeColors::adapted(designedFall, palette);
    // With room to spare: the style may tint a row (the row under the pointer) a little.
    return ThemeColors::readable(colour, background, ThemeColors::MinimumContrast + 1.0);
}

void ReportItemDelegate::paintTrend(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const {
    QStyle *style = styleOf(option);
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    cell.text.clear();
    // Drawn before the trend is looked up, so a cell without one still gets its background and
    // selection.
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, option.widget);

    const QVariant value = index.data(ReportTreeModel::TrendRole);
    if (!value.isValid())
        return;
    const RowTrend trend = value.value<RowTrend>();
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette &palette = m_view->palette();
    // The colours below are matched to the background really behind them, which a selection
    // changes.
    const QColor background = selected ? palette.color(QPalette::Highlight)
                                       : ReportColors::forPalette(palette).counterBackground;
    const TrendLayout layout = trendLayout(option.rect, option.fontMetrics);

    painter->save();
    painter->setClipRect(option.rect, Qt::IntersectClip);
    painter->setRenderHint(QPainter::Antialiasing, true);
    // One point makes no line, and its size() - 1 would be a division by zero below. The line and
    // the change are independent: either can be drawn without the other.
    if (trend.points.size() >= 2) {
        const auto [low, high] = std::minmax_element(trend.points.begin(), trend.points.end());
        const double span = *high - *low;
        // The inset leaves room for the 1.2 wide pen at the highest and lowest points.
        const QRectF area = QRectF(layout.sparkline).adjusted(0.5, 1.5, -0.5, -1.5);
        QPolygonF line;
        for (qsizetype i = 0; i < trend.points.size(); ++i) {
            const double x =
                area.left() + area.width() * double(i) / double(trend.points.size() - 1);
            // Scales each point between the lowest and highest: 10, 20, 15 give 0, 1 and 0.5.
            // Equal points have no span and run level at half height. As y grows downwards, the
            // share is taken off the bottom edge.
            const double share = span > 0 ? (trend.points[i] - *low) / span : 0.5;
            line << QPointF(x, area.bottom() - area.height() * share);
        }
        const QColor ink =
            selected ? palette.color(QPalette::HighlightedText)
                     : ThemeColors::readable(palette.color(QPalette::Text), background, 3.0);
        painter->setPen(QPen(ink, 1.2));
        painter->drawPolyline(line);
    }
    if (trend.change) {
        const QColor ink = selected ? palette.color(QPalette::HighlightedText)
                                    : changeColour(*trend.change, palette, background);
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(ink);
        painter->setFont(option.font);
        // Elided for a column narrower than trendCellWidth asks for; right alignment lines up the
        // last digits of the rows.
        painter->drawText(layout.change, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                          option.fontMetrics.elidedText(changeText(*trend.change), Qt::ElideRight,
                                                        layout.change.width()));
    }
    painter->restore();
}
