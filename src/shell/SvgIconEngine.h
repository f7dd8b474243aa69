#pragma once

#include "look/PaintedIconEngine.h"

#include <QString>
#include <memory>

class QSvgRenderer;

// An icon engine that renders an SVG file for each size asked.
class SvgIconEngine : public PaintedIconEngine {
public:
    explicit SvgIconEngine(QString fileName);
    ~SvgIconEngine() override;

    // The usual icon sizes up to 64, for consumers that pick from a list (the window's icon on
    // X11, the tray's D-Bus item).
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    QString key() const override;

protected:
    void paintPicture(QPainter &painter, const QSize &size) override;

private:
    QString m_fileName;
    // The picture, read at the first size asked for and kept for the others.
    std::unique_ptr<QSvgRenderer> m_renderer;
};
