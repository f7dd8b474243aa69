/*
 * Measures colours by their WCAG contrast and derives new ones from them. Contrast is built on
 * luminance; readable searches with contrast, and adapted chooses between a designed colour and
 * its mirrored one. Derived colours are rounded to 8 bits before they are returned, so readable
 * measures each candidate exactly as it will be drawn.
 */
#include "look/ThemeColors.h"

#include <QtMath>

namespace {
// The colour as it is painted: 8 bits per channel.
QColor painted(const QColor &colour) {
    return QColor::fromRgb(colour.rgba());
}

// Turns one sRGB channel (0 ... 1) into linear light, the form that the luminance weights apply
// to.
double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : qPow((channel + 0.055) / 1.055, 2.4);
}
} // namespace

double ThemeColors::luminance(const QColor &colour) {
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

double ThemeColors::contrast(const QColor &first, const QColor &second) {
    const double a = luminance(first);
    const double b = luminance(second);
    return (qMax(a, b) + 0.05) / (qMin(a, b) + 0.05);
}

bool ThemeColors::isDark(const QPalette &palette) {
    return luminance(palette.color(QPalette::Window)) <
           luminance(palette.color(QPalette::WindowText));
}

QColor ThemeColors::darkEquivalent(const QColor &designed) {
    // Navy has a lightness of about 0.25 and comes out at about 0.75, with hue, saturation and
    // alpha kept.
    const QColor hsl = designed.toHsl();
    return painted(QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), 1.0 - hsl.lightnessF(),
                                    hsl.alphaF()));
}

QColor ThemeColors::adapted(const QColor &designed, const QPalette &palette) {
    return isDark(palette) ? darkEquivalent(designed) : designed;
}

QColor ThemeColors::readable(const QColor &colour, const QColor &other, double minimum) {
    if (contrast(painted(colour), painted(other)) >= minimum)
        return painted(colour);
    // On #808080 black reaches about 5.3:1 and white only about 3.9:1, so there the colour is
    // darkened.
    const bool towardWhite = contrast(Qt::white, other) > contrast(Qt::black, other);
    const QColor hsl = colour.toHsl();
    constexpr int Steps = 50;
    for (int step = 1; step <= Steps; ++step) {
        // Each step covers a fiftieth of the way to the end: from 0.5 toward white, step 10 gives
        // 0.6.
        const double lightness =
            hsl.lightnessF() +
            (towardWhite ? 1.0 - hsl.lightnessF() : -hsl.lightnessF()) * step / Steps;
        const QColor candidate =
            painted(QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), lightness, hsl.alphaF()));
        if (contrast(candidate, other) >= minimum)
            return candidate;
    }
    // Reached when not even the last step is enough, for example with a minimum above 21.
    return towardWhite ? QColor(Qt::white) : QColor(Qt::black);
}

QColor ThemeColors::mixed(const QColor &first, const QColor &second, double amount) {
    const QColor a = first.toRgb();
    const QColor b = second.toRgb();
    auto blend = [amount](double x, double y) { return x + (y - x) * amount; };
    // No alpha is passed on, so the blend is opaque.
    return painted(QColor::fromRgbF(blend(a.redF(), b.redF()), blend(a.greenF(), b.greenF()),
                                    blend(a.blueF(), b.blueF())));
}
