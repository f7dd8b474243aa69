#pragma once

#include <QIconEngine>
#include <QString>
#include <memory>

class QSvgRenderer;

// An icon engine that renders an SVG file for each size asked, so the picture is never a
// scaled bitmap.
class SvgIconEngine : public QIconEngine {
public:
    explicit SvgIconEngine(QString fileName);
    ~SvgIconEngine() override;

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    // size in device pixels; the pixmap carries scale as its device pixel ratio.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    // The usual icon sizes up to 64, for consumers that pick from a list (the window's icon on
    // X11, the tray's D-Bus item).
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    QString key() const override;

private:
    QString m_fileName;
    // The picture, read at the first size asked for and kept for the others.
    std::unique_ptr<QSvgRenderer> m_renderer;
};
