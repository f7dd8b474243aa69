#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <vector>

// One counter's chart, painted here (no chart library): the current span as a solid line, the
// span before it as a dashed one, laid over each other from the span's start; the counter's
// name as caption, values on the vertical axis and clock times or dates on the horizontal one.
// The pointer, or the arrow keys while the chart has the focus, pick a moment: a guide line
// marks it and the caption's other end reads out the value and the time there.
class TrendChartView : public QWidget {
    Q_OBJECT

public:
    explicit TrendChartView(const QString &title, QWidget *parent = nullptr);

    // Points are (seconds from the span's start, value); start is the span's start in seconds
    // since the epoch, for the time axis.
    void setLines(std::vector<QPointF> current, std::vector<QPointF> previous, qint64 span,
                  qint64 start = 0);
    const std::vector<QPointF> &currentLine() const { return m_current; }
    const std::vector<QPointF> &previousLine() const { return m_previous; }
    QString title() const { return m_title; }

    // The labels of the axes as drawn: values from the bottom up, times from the left (round
    // clock times or dates, as many as the width has room for).
    QStringList valueLabels() const;
    QStringList timeLabels() const;
    // The read-out of the moment picked ("1,234 at 14:05"); empty when none is.
    QString readOut() const;
    // Where the chart draws its lines, in the widget's coordinates.
    QRectF plotArea() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // The axis' top value, a round number at or above the highest point, and its step.
    double axisTop() const;
    double valueStep() const;
    QString timeText(qint64 seconds, bool withDate) const;
    struct TimeTick {
        qint64 seconds; // from the span's start
        QString label;
    };
    // The round moments of the span (whole hours, midnights, first days of months), thinned out
    // until their labels leave room between them.
    std::vector<TimeTick> timeTicks() const;
    // The current line's value at a moment (it holds until its next point).
    std::optional<double> valueAt(double seconds) const;
    void pick(std::optional<double> seconds);
    // The moment of the current line's next (or previous) point after the one picked.
    std::optional<double> neighbour(int direction) const;

    QString m_title;
    std::vector<QPointF> m_current;
    std::vector<QPointF> m_previous;
    qint64 m_span = 1;
    qint64 m_start = 0;
    std::optional<double> m_picked;
};
