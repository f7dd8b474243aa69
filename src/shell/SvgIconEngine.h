#pragma once

#include <QIconEngine>
#include <QString>

// An icon engine that renders an SVG file for each size asked, so the picture is never a
// scaled bitmap.
class SvgIconEngine : public QIconEngine {
public:
    explicit SvgIconEngine(QString fileName);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    // size in device pixels; the pixmap carries scale as its device pixel ratio.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    // The usual icon sizes, for consumers that pick from a list (the tray's D-Bus item).
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    QString key() const override;

private:
    QString m_fileName;
};
