#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

// What a region of a rendered image shows: its background (the colour most of its pixels
// have) and the ink of the text drawn on it (the pixel that stands out most from the
// background). Texts are rendered without antialiasing for this, so that the ink pixels carry
// the text colour itself.
struct RenderedText {
    QColor background;
    QColor ink;
    double contrast = 1.0;

    static RenderedText measure(const QImage &image, const QRect &region);
};
