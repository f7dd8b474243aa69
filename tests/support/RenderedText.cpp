#include "RenderedText.h"

#include "look/ThemeColors.h"

#include <QHash>

namespace {
// The colour most pixels of one line of the region have.
QRgb lineBackground(const QImage &image, int y, int left, int right) {
    QHash<QRgb, int> counts;
    for (int x = left; x <= right; ++x)
        ++counts[image.pixel(x, y) | 0xFF000000u];
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    return background;
}
} // namespace

RenderedText RenderedText::measure(const QImage &image, const QRect &region) {
    // Line by line, so that a background shaded from top to bottom is met where it is.
    const QRect inside = region.intersected(image.rect());
    RenderedText seen;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const QColor background =
            QColor::fromRgb(lineBackground(image, y, inside.left(), inside.right()));
        if (!seen.background.isValid())
            seen.background = seen.ink = background;
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor pixel = QColor::fromRgb(image.pixel(x, y) | 0xFF000000u);
            const double contrast = ThemeColors::contrast(pixel, background);
            if (contrast > seen.contrast) {
                seen.contrast = contrast;
                seen.ink = pixel;
                seen.background = background;
            }
        }
    }
    return seen;
}
