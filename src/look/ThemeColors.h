#pragma once

#include <QColor>
#include <QPalette>

// Colours that stay readable under any palette. The windows are designed for a light palette;
// under a dark one (its text lighter than its background) each designed colour is replaced by a
// dark equivalent of the same hue, and every text colour is moved away from what it is drawn on
// until it reaches at least the WCAG AA contrast of 4.5:1.
class ThemeColors {
public:
    static constexpr double MinimumContrast = 4.5;

    // Relative luminance (0 black ... 1 white) as WCAG defines it.
    static double luminance(const QColor &colour);
    // Contrast ratio of two colours, 1 (same) ... 21 (black on white).
    static double contrast(const QColor &first, const QColor &second);

    // True when the palette draws light text on a dark ground (its Window and WindowText).
    static bool isDark(const QPalette &palette);
    // The same colour with its lightness mirrored: pale blue becomes dark blue, navy light blue.
    static QColor darkEquivalent(const QColor &designed);
    // The designed colour under a light palette, its dark equivalent under a dark one.
    static QColor adapted(const QColor &designed, const QPalette &palette);
    // colour itself when it reaches minimum contrast against other; otherwise colour made
    // lighter or darker (whichever reaches further) until it does.
    static QColor readable(const QColor &colour, const QColor &other,
                           double minimum = MinimumContrast);
    // first blended toward second by amount (0 ... 1).
    static QColor mixed(const QColor &first, const QColor &second, double amount);
};
