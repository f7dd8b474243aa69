/*
 * Paints two lines on shared axes and lets the pointer or the keys pick a moment on them. Scale,
 * labels and plot area are not stored but worked out from the lines, span and font at each call,
 * in one direction: valueStep() feeds axisTop() and valueLabels(), the label widths feed
 * plotArea(), and its width decides how many timeTicks() are shown. Mouse, key and focus events
 * change the picked moment through pick(), which also updates the accessible description and asks
 * for a repaint.
 */
#include "history/TrendChartView.h"

#include "look/LayoutScale.h"
#include "look/ThemeColors.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <algorithm>
#include <cmath>

namespace {
constexpr int ValueTicks = 4; // at most, along the value axis
constexpr qint64 Hour = 3600;
constexpr qint64 Day = 24 * Hour;

// The locale's short time format without seconds, which the C locale's has.
QString minutesFormat(const QLocale &locale) {
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // The separator goes with the seconds, so HH:mm:ss becomes HH:mm; a format without seconds
    // stays as it is.
    format.remove(QStringLiteral(":ss")).remove(QStringLiteral(".ss"));
    return format;
}

// The round moments from first to last: every six hours for a day, midnights for a week or a
// month, the first of every month for a year.
std::vector<QDateTime> roundMoments(const QDateTime &first, const QDateTime &last, qint64 span) {
    std::vector<QDateTime> moments;
    if (span <= Day) {
        // Starts at the six-hour mark at or before first: 14:05 gives 14 / 6 * 6 = 12, and 12:00
        // is then skipped as too early, leaving 18:00 as the first moment.
        for (QDateTime moment(first.date(), QTime(first.time().hour() / 6 * 6, 0)); moment <= last;
             moment = moment.addSecs(6 * Hour))
            if (moment >= first)
                moments.push_back(moment);
    } else if (span <= 31 * Day) {
        // addDays() keeps to local midnight where the clocks change; adding 24 hours would drift
        // to 23:00 or 01:00.
        for (QDateTime moment(first.date(), QTime(0, 0)); moment <= last;
             moment = moment.addDays(1))
            if (moment >= first)
                moments.push_back(moment);
    } else {
        // Counting from day 1 keeps every step on the first of a month, whatever the months'
        // lengths.
        for (QDateTime moment(QDate(first.date().year(), first.date().month(), 1), QTime(0, 0));
             moment <= last; moment = moment.addMonths(1))
            if (moment >= first)
                moments.push_back(moment);
    }
    return moments;
}
} // namespace

TrendChartView::TrendChartView(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_title(title) {
    // Qt no longer clears the background with this set, so paintEvent() has to fill the whole
    // widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events would come only while a button is held.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(title);
}

void TrendChartView::setLines(std::vector<QPointF> current, std::vector<QPointF> previous,
                              qint64 span, qint64 start) {
    // Points must come in ascending order of time: valueAt() stops at the first later point, and
    // neighbour() takes the first match it meets.
    m_current = std::move(current);
    m_previous = std::move(previous);
    // At least 1, since the horizontal scale and the thinning of the ticks divide by the span.
    m_span = qMax<qint64>(span, 1);
    m_start = start;
    // A picked moment counts from the old span's start and would mean another time in the new one.
    m_picked.reset();
    update();
}

QSize TrendChartView::sizeHint() const {
    return LayoutScale(font()).size(260, 160);
}

double TrendChartView::valueStep() const {
    // Both lines count towards the highest value, because they are drawn on one scale.
    double high = 0;
    for (const auto *points : {&m_current, &m_previous})
        for (const QPointF &point : *points)
            high = std::max(high, point.y());
    // Counters are whole numbers: no step below 1. Otherwise 1, 2 or 5 times a power of ten.
    const double raw = std::max(high / ValueTicks, 1.0);
    // A highest value of 1234 gives raw 308.5, magnitude 100 and residual 3.085, which rounds up
    // to 5: a step of 500.
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double residual = raw / magnitude;
    const double nice = residual <= 1 ? 1 : residual <= 2 ? 2 : residual <= 5 ? 5 : 10;
    return nice * magnitude;
}

double TrendChartView::axisTop() const {
    double high = 0;
    for (const auto *points : {&m_current, &m_previous})
        for (const QPointF &point : *points)
            high = std::max(high, point.y());
    const double step = valueStep();
    // 1234 with a step of 500 gives 1500. With no points, or only zeros, the top is still one
    // step, which keeps yOf() in paintEvent() from dividing by zero.
    return std::max(step, std::ceil(high / step) * step);
}

QStringList TrendChartView::valueLabels() const {
    QStringList labels;
    const double step = valueStep();
    // The half step keeps rounding in the running sum from losing the top label: step 500 and top
    // 1500 give 0, 500, 1000 and 1500.
    for (double value = 0; value <= axisTop() + step / 2; value += step)
        labels << locale().toString(qint64(value));
    return labels;
}

QString TrendChartView::timeText(qint64 seconds, bool withDate) const {
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(m_start + seconds);
    const QLocale here = locale();
    if (withDate)
        return here.toString(moment.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
               here.toString(moment.time(), minutesFormat(here));
    // From here the text is for a tick. The limits of a day and 31 days are those of
    // roundMoments(), so that the text suits the distance between moments: clock times for hours,
    // dates for midnights, month names for firsts of months.
    if (m_span <= Day)
        return here.toString(moment.time(), minutesFormat(here));
    if (m_span <= 7 * Day)
        return here.toString(moment, QStringLiteral("ddd d"));
    if (m_span <= 31 * Day)
        return here.toString(moment, QStringLiteral("d MMM"));
    return here.toString(moment, QStringLiteral("MMM"));
}

std::vector<TrendChartView::TimeTick> TrendChartView::timeTicks() const {
    const QDateTime first = QDateTime::fromSecsSinceEpoch(m_start);
    const QDateTime last = QDateTime::fromSecsSinceEpoch(m_start + m_span);
    std::vector<TimeTick> all;
    for (const QDateTime &moment : roundMoments(first, last, m_span)) {
        const qint64 seconds = moment.toSecsSinceEpoch() - m_start;
        all.push_back({seconds, timeText(seconds, false)});
    }
    // Every n-th, for the smallest n whose labels keep a gap of two letters between them.
    const QFontMetrics metrics = fontMetrics();
    int widest = 0;
    for (const TimeTick &tick : all)
        widest = std::max(widest, metrics.horizontalAdvance(tick.label));
    const double room = plotArea().width();
    const double needed = widest + 2 * metrics.averageCharWidth();
    size_t every = 1;
    // The distance from the first tick to the n-th is measured in pixels. With 300 pixels for
    // seven days and 50 needed, neighbouring midnights are about 43 apart and every second one
    // about 86, so every becomes 2. If no distance is enough, only the first tick is left; with no
    // ticks at all, the size test keeps all[0] from being read.
    while (every < all.size() &&
           room * double(all[every].seconds - all[0].seconds) / double(m_span) < needed)
        ++every;
    std::vector<TimeTick> shown;
    for (size_t i = 0; i < all.size(); i += every)
        shown.push_back(all[i]);
    return shown;
}

QStringList TrendChartView::timeLabels() const {
    QStringList labels;
    for (const TimeTick &tick : timeTicks())
        labels << tick.label;
    return labels;
}

QRectF TrendChartView::plotArea() const {
    // Only the value labels may be measured here: timeTicks() calls this method for its width, so
    // asking for the time labels would recurse without end.
    const QFontMetrics metrics = fontMetrics();
    int valueWidth = 0;
    for (const QString &label : valueLabels())
        valueWidth = std::max(valueWidth, metrics.horizontalAdvance(label));
    const int line = metrics.height();
    const double left = 4 + valueWidth + 4;
    // Room for the caption and for the upper half of the top value label, which is centred on its
    // line. With a line height of 16 the top is 26: the caption ends at 18, just where that label
    // begins.
    const double top = 2 + line + line / 2;
    return QRectF(rect()).adjusted(left, top, -8, -(4 + line + 2));
}

std::optional<double> TrendChartView::valueAt(double seconds) const {
    std::optional<double> value;
    for (const QPointF &point : m_current) {
        if (point.x() > seconds)
            break;
        // For points (0, 5) and (3600, 9), moment 1800 gives 5 and 3600 gives 9. Before the first
        // point there is no value, and of several points at one moment the last counts.
        value = point.y();
    }
    return value;
}

QString TrendChartView::readOut() const {
    if (!m_picked)
        return {};
    const std::optional<double> value = valueAt(*m_picked);
    if (!value)
        return {};
    return tr("%1 at %2").arg(locale().toString(qint64(*value)), timeText(qint64(*m_picked), true));
}

void TrendChartView::pick(std::optional<double> seconds) {
    if (seconds)
        seconds = std::clamp(*seconds, 0.0, double(m_span));
    // Two empty picks are equal as well, so moving the pointer about outside the plot causes no
    // repaints.
    if (seconds == m_picked)
        return;
    m_picked = seconds;
    setAccessibleDescription(readOut());
    update();
}

std::optional<double> TrendChartView::neighbour(int direction) const {
    if (m_current.empty())
        return std::nullopt;
    // With nothing picked, a step right enters at the first point and a step left at the last.
    if (!m_picked)
        return direction > 0 ? m_current.front().x() : m_current.back().x();
    // The comparisons are strict, so a step gets past points that share the picked moment. With
    // points at 0, 60 and 120 and the pointer's pick at 90, right gives 120 and left gives 60;
    // beyond either end the pick stays on the outermost point.
    if (direction > 0) {
        for (const QPointF &point : m_current)
            if (point.x() > *m_picked)
                return point.x();
        return m_current.back().x();
    }
    for (auto point = m_current.rbegin(); point != m_current.rend(); ++point)
        if (point->x() < *m_picked)
            return point->x();
    return m_current.front().x();
}

void TrendChartView::mouseMoveEvent(QMouseEvent *event) {
    const QRectF area = plotArea();
    const double x = event->position().x();
    // The width test also guards the division below when the widget is too narrow for a plot.
    if (x < area.left() || x > area.right() || area.width() <= 0) {
        pick(std::nullopt);
        return;
    }
    // With the plot's left edge at 40 and a width of 200, x = 90 is a quarter of the way: 21600
    // seconds into a day.
    pick((x - area.left()) / area.width() * double(m_span));
}

void TrendChartView::leaveEvent(QEvent *event) {
    // While the chart has the focus the pick stays, so the arrow keys can go on from where the
    // pointer left it.
    if (!hasFocus())
        pick(std::nullopt);
    QWidget::leaveEvent(event);
}

void TrendChartView::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Left:
        pick(neighbour(-1));
        break;
    case Qt::Key_Right:
        pick(neighbour(1));
        break;
    case Qt::Key_Home:
        pick(m_current.empty() ? std::nullopt : std::optional(m_current.front().x()));
        break;
    case Qt::Key_End:
        pick(m_current.empty() ? std::nullopt : std::optional(m_current.back().x()));
        break;
    default:
        // Other keys return before accept(), so that the base class can pass them on to the
        // parent.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TrendChartView::focusInEvent(QFocusEvent *event) {
    // The keyboard starts at the latest value.
    if (!m_picked && !m_current.empty())
        pick(m_current.back().x());
    QWidget::focusInEvent(event);
    // pick() may not have been called or may have changed nothing, and the focus frame must still
    // appear.
    update();
}

void TrendChartView::focusOutEvent(QFocusEvent *event) {
    pick(std::nullopt);
    QWidget::focusOutEvent(event);
    update();
}

void TrendChartView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QPalette &colours = palette();
    const QColor base = colours.color(QPalette::Base);
    painter.fillRect(rect(), base);
    const QColor text = ThemeColors::readable(colours.color(QPalette::Text), base);
    const QColor axis = ThemeColors::readable(colours.color(QPalette::Mid), base, 1.5);
    const QFontMetrics metrics = fontMetrics();
    const int line = metrics.height();
    const QRect caption = rect().adjusted(4, 2, -4, 0);
    painter.setPen(text);
    painter.drawText(caption, Qt::AlignLeft | Qt::AlignTop, m_title);
    painter.drawText(caption, Qt::AlignRight | Qt::AlignTop, readOut());

    const QRectF area = plotArea();
    const double top = axisTop();
    const double step = valueStep();
    // Widget coordinates grow downwards, so values are taken off the bottom edge: 0 lies on it and
    // the axis' top value on the upper edge.
    auto yOf = [&](double value) { return area.bottom() - area.height() * value / top; };
    auto xOf = [&](double seconds) { return area.left() + area.width() * seconds / m_span; };

    // The value axis: a faint line across the chart at every step, its value on the left.
    const QStringList values = valueLabels();
    for (qsizetype i = 0; i < values.size(); ++i) {
        // The i-th label stands for i steps, the same count valueLabels() goes by, so line and
        // text agree.
        const double y = yOf(step * double(i));
        painter.setPen(i == 0 ? axis : ThemeColors::mixed(axis, base, 0.6));
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        painter.setPen(text);
        painter.drawText(QRectF(0, y - line / 2.0, area.left() - 4, line),
                         Qt::AlignRight | Qt::AlignVCenter, values[i]);
    }
    // The time axis: a tick and its label, centred on it where the widget has room.
    for (const TimeTick &tick : timeTicks()) {
        const double x = xOf(double(tick.seconds));
        painter.setPen(axis);
        painter.drawLine(QPointF(x, area.bottom()), QPointF(x, area.bottom() + 3));
        const double width = metrics.horizontalAdvance(tick.label) + 2;
        // A label 40 wide centred on x = 10 would start at -10 and is moved to 0.
        const double labelLeft = std::clamp(x - width / 2, 0.0, double(this->width()) - width);
        painter.setPen(text);
        painter.drawText(QRectF(labelLeft, area.bottom() + 3, width, line), Qt::AlignCenter,
                         tick.label);
    }

    // Turned on only now, so the straight grid lines and ticks above are drawn without smoothing.
    painter.setRenderHint(QPainter::Antialiasing, true);
    auto draw = [&](const std::vector<QPointF> &points, const QPen &pen) {
        if (points.empty())
            return;
        QPainterPath path;
        for (size_t i = 0; i < points.size(); ++i) {
            const QPointF at(xOf(points[i].x()), yOf(points[i].y()));
            if (i == 0)
                path.moveTo(at);
            else
                path.lineTo(at);
        }
        // strokePath() takes the pen as an argument and leaves the painter's own pen as it was.
        painter.strokePath(path, pen);
    };
    const QColor previousColour = ThemeColors::readable(colours.color(QPalette::Mid), base, 3.0);
    const QColor currentColour =
        ThemeColors::readable(colours.color(QPalette::Highlight), base, 3.0);
    // The earlier span goes first, so that the current line lies on top where they cross.
    draw(m_previous, QPen(previousColour, 1.5, Qt::DashLine));
    draw(m_current, QPen(currentColour, 2.0));

    // A moment picked before the first point has no value, and then neither guide line nor dot is
    // drawn.
    if (const std::optional<double> value = m_picked ? valueAt(*m_picked) : std::nullopt) {
        const QPointF at(xOf(*m_picked), yOf(*value));
        painter.setPen(QPen(text, 1, Qt::DotLine));
        painter.drawLine(QPointF(at.x(), area.top()), QPointF(at.x(), area.bottom()));
        painter.setPen(Qt::NoPen);
        painter.setBrush(currentColour);
        painter.drawEllipse(at, 3.5, 3.5);
    }
    // Drawn last, so that nothing covers the frame.
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.backgroundColor = base;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}
