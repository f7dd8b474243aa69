/*
 * Draws two lists of points over one another. setLines stores the lists and the span and asks for
 * a repaint; paintEvent works everything else out from those members, the font and the palette, so
 * nothing derived is kept between paints. Both lists share one time scale, from 0 to the span, and
 * one value scale, from 0 to the highest value in either.
 */
#include "history/TrendChartView.h"

#include "look/LayoutScale.h"
#include "look/ThemeColors.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

TrendChartView::TrendChartView(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_title(title) {
    // Qt does not clear an opaque widget before painting, so paintEvent has to cover the whole of
    // rect() itself, as its fillRect does.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TrendChartView::setLines(std::vector<QPointF> current, std::vector<QPointF> previous,
                              qint64 span) {
    m_current = std::move(current);
    m_previous = std::move(previous);
    // At least 1, because paintEvent divides by the span.
    m_span = qMax<qint64>(span, 1);
    update();
}

QSize TrendChartView::sizeHint() const {
    return LayoutScale(font()).size(260, 140);
}

void TrendChartView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QPalette &colours = palette();
    const QColor base = colours.color(QPalette::Base);
    painter.fillRect(rect(), base);
    const QColor text = ThemeColors::readable(colours.color(QPalette::Text), base);
    painter.setPen(text);
    const int line = fontMetrics().height();
    painter.drawText(rect().adjusted(4, 2, -4, 0), Qt::AlignLeft | Qt::AlignTop, m_title);

    double high = 0;
    for (const auto *points : {&m_current, &m_previous})
        for (const QPointF &point : *points)
            high = std::max(high, point.y());
    painter.drawText(rect().adjusted(4, 2, -4, 0), Qt::AlignRight | Qt::AlignTop,
                     locale().toString(qint64(high)));
    const QRectF area = QRectF(rect()).adjusted(6, line + 6, -6, -6);
    painter.setPen(ThemeColors::readable(colours.color(QPalette::Mid), base, 1.5));
    painter.drawLine(area.bottomLeft(), area.bottomRight());
    // Changed only after the caption is drawn: a chart of zeros still reads 0, while the division
    // by high below stays valid and puts its line on the baseline.
    if (high <= 0)
        high = 1;

    painter.setRenderHint(QPainter::Antialiasing, true);
    auto draw = [&](const std::vector<QPointF> &points, const QPen &pen) {
        if (points.empty())
            return;
        QPainterPath path;
        for (size_t i = 0; i < points.size(); ++i) {
            // With a span of 86400, an x of 43200 falls in the middle of the area. Painter
            // coordinates grow downwards, so values are taken off the bottom, and a value equal to
            // high touches the top.
            const QPointF at(area.left() + area.width() * points[i].x() / double(m_span),
                             area.bottom() - area.height() * points[i].y() / high);
            if (i == 0)
                path.moveTo(at);
            else
                path.lineTo(at);
        }
        painter.strokePath(path, pen);
    };
    const QColor previousColour = ThemeColors::readable(colours.color(QPalette::Mid), base, 3.0);
    const QColor currentColour =
        ThemeColors::readable(colours.color(QPalette::Highlight), base, 3.0);
    // Drawn first, so that the current line lies on top where the two cross.
    draw(m_previous, QPen(previousColour, 1.5, Qt::DashLine));
    draw(m_current, QPen(currentColour, 2.0));
}
