/*
 * Counts the colours in a part of a picture, takes the most frequent as the background and the one
 * with the highest contrast to it as the ink.
 */
#include "RenderedText.h"

#include "look/ThemeColors.h"

#include <QHash>

RenderedText RenderedText::measure(const QImage &image, const QRect &region) {
    const QRect inside = region.intersected(image.rect());
    QHash<QRgb, int> counts;
    // Alpha is forced to full, so pixels count by colour alone.
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    RenderedText seen;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            seen.background = QColor::fromRgb(it.key());
        }
    }
    // An area of one colour keeps its background as ink.
    seen.ink = seen.background;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double contrast = ThemeColors::contrast(QColor::fromRgb(it.key()), seen.background);
        if (contrast > seen.contrast) {
            seen.contrast = contrast;
            seen.ink = QColor::fromRgb(it.key());
        }
    }
    return seen;
}
