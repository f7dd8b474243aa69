/*
 * Turns a font's size into one factor, never below 1, and multiplies designed lengths by it.
 */
#include "look/LayoutScale.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace {
constexpr double DesignedPoints = 8.0;
constexpr double DesignedDpi = 96.0;

double screenDpi() {
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen the designed resolution stands in, so an 8 point font gives a factor of 1.
    return screen ? screen->logicalDotsPerInchY() : DesignedDpi;
}
} // namespace

LayoutScale::LayoutScale(const QFont &font)
    : LayoutScale(font, screenDpi()) {}

LayoutScale::LayoutScale(const QFont &font, double logicalDpi) {
    const double designedPixels = DesignedPoints * DesignedDpi / 72.0;
    // The designed font is 8 * 96 / 72, about 10.7 pixels high. A 12 point font at 96 dpi has 16,
    // a factor of 1.5, which turns 260 into 390. A font set in pixels reports -1 points, so its
    // pixel size is taken.
    const double pixels =
        font.pointSizeF() > 0 ? font.pointSizeF() * logicalDpi / 72.0 : double(font.pixelSize());
    m_factor = qMax(1.0, pixels / designedPixels);
}

int LayoutScale::pixels(int designed) const {
    return int(std::lround(designed * m_factor));
}

QSize LayoutScale::size(int designedWidth, int designedHeight) const {
    return {pixels(designedWidth), pixels(designedHeight)};
}

qreal LayoutScale::points(qreal designed, const QFont &font) {
    // A font set in pixels reports -1 points and so leaves the designed size as it is.
    return designed * qMax(1.0, font.pointSizeF() / DesignedPoints);
}
