#pragma once

#include <QFont>
#include <QSize>

// The windows' pixel sizes are designed for an 8 point font at 96 dots per inch. A larger
// desktop font (or a higher logical resolution) makes every designed size grow by the same
// factor, so that texts keep fitting; smaller fonts keep the designed sizes.
class LayoutScale {
public:
    // The factor of font at the primary screen's logical resolution.
    explicit LayoutScale(const QFont &font);
    LayoutScale(const QFont &font, double logicalDpi);

    double factor() const { return m_factor; }
    // A designed length in pixels, scaled and rounded.
    int pixels(int designed) const;
    QSize size(int designedWidth, int designedHeight) const;

    // A designed font size in points, grown as much as font is larger than 8 points.
    static qreal points(qreal designed, const QFont &font);

private:
    double m_factor = 1.0;
};
