#pragma once

#include <QPointF>
#include <QString>
#include <QWidget>
#include <vector>

// One counter's chart, painted here (no chart library): the current span as a solid line, the
// span before it as a dashed one, laid over each other from the span's start; the counter's
// name and the highest value as captions.
class TrendChartView : public QWidget {
    Q_OBJECT

public:
    explicit TrendChartView(const QString &title, QWidget *parent = nullptr);

    // Points are (seconds from the span's start, value).
    void setLines(std::vector<QPointF> current, std::vector<QPointF> previous, qint64 span);
    const std::vector<QPointF> &currentLine() const { return m_current; }
    const std::vector<QPointF> &previousLine() const { return m_previous; }
    QString title() const { return m_title; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    std::vector<QPointF> m_current;
    std::vector<QPointF> m_previous;
    qint64 m_span = 1;
};
