/*
 * Supplies the palettes, fonts and data rows that window tests run under, and reads the drawn
 * colours back from pictures. ContrastLooks sets up the application, applyPaletteAtCreation()
 * picks the palette a row starts with, and inkOf() relies on the missing antialiasing to find a
 * single text colour.
 */
#include "Looks.h"

#include <QApplication>
#include <QImage>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <memory>

QStyle *fusionStyle() {
    return QStyleFactory::create(QStringLiteral("Fusion"));
}

QPalette lightPalette() {
    // The palette is returned by value, so the style can go when this function ends.
    const std::unique_ptr<QStyle> fusion(fusionStyle());
    return fusion->standardPalette();
}

QPalette darkPalette() {
    const QColor window(53, 53, 53);
    const QColor base(42, 42, 42);
    const QColor highlight(42, 130, 218);
    // The arguments are window text, button, light, dark, mid, text, bright text, base and window,
    // in that order.
    QPalette palette(Qt::white, window, window.lighter(150), window.darker(150), window.darker(120),
                     Qt::white, Qt::white, base, window);
    palette.setColor(QPalette::AlternateBase, QColor(66, 66, 66));
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, highlight);
    palette.setColor(QPalette::ToolTipBase, window);
    palette.setColor(QPalette::ToolTipText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, QColor(160, 160, 160));
    // The constructor gives every colour group the same text colours; without this, disabled text
    // would be as white as enabled text.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(127, 127, 127));
    return palette;
}

void addPaletteRows() {
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<bool>("beforeCreation");
    QTest::newRow("light") << lightPalette() << true;
    QTest::newRow("dark") << darkPalette() << true;
    QTest::newRow("light, then dark while shown") << darkPalette() << false;
    QTest::newRow("dark, then light while shown") << lightPalette() << false;
}

ContrastLooks::ContrastLooks()
    : m_originalPalette(QApplication::palette())
    , m_originalFont(QApplication::font()) {
    // QApplication takes ownership of the style, so nothing here deletes it.
    QApplication::setStyle(fusionStyle());
    QFont font = QApplication::font();
    font.setStyleStrategy(QFont::NoAntialias);
    QApplication::setFont(font);
}

ContrastLooks::~ContrastLooks() {
    QApplication::setPalette(m_originalPalette);
    QApplication::setFont(m_originalFont);
}

void applyPaletteAtCreation(const QPalette &palette, bool beforeCreation) {
    // With beforeCreation false, palette is the one to switch to later, so the window starts under
    // the other: for "light, then dark while shown" palette is dark and light is set here.
    if (beforeCreation)
        QApplication::setPalette(palette);
    else
        QApplication::setPalette(palette == lightPalette() ? darkPalette() : lightPalette());
}

void addFontSizeRows() {
    QTest::addColumn<qreal>("points");
    for (const qreal points : {8.0, 9.0, 11.0, 14.0})
        QTest::addRow("%g pt", points) << points;
}

QFont fontOfSize(qreal points) {
    QFont font = QApplication::font();
    font.setPointSizeF(points);
    return font;
}

QColor inkOf(const QPixmap &pixmap) {
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    QColor ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() < 250)
                continue;
            if (ink.isValid() && pixel.rgb() != ink.rgb())
                return QColor();
            // rgb() leaves the alpha out, so pixels of alpha 250 and 255 with the same colour
            // count as one ink.
            ink = QColor(pixel.rgb());
        }
    }
    return ink;
}

int opaquePixels(const QPixmap &pixmap) {
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y).alpha() >= 250 ? 1 : 0;
    }
    return count;
}
