#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QPixmap>

class QStyle;

// How windows are looked at: the style, palettes and fonts they are checked under, and the
// colours of their pictures. Shared by the tests of several libraries' windows.

// A new instance of Fusion, the style the looks are checked under; the caller owns it.
QStyle *fusionStyle();

// A light palette (Fusion's own) and a dark one as desktops set it (Fusion with the colours
// of a typical dark scheme).
QPalette lightPalette();
QPalette darkPalette();
// The columns "palette" and "beforeCreation" with a row for each palette made current before the
// window is, and one for each made current while the window shows (the other palette first).
void addPaletteRows();
// Makes current the palette a row's window is made under.
void applyPaletteAtCreation(const QPalette &palette, bool beforeCreation);
// What a contrast test changes in the application for its run, kept and put back: Fusion as the
// style and the font without antialiasing, so that every ink pixel has the text's own colour.
class ContrastLooks {
public:
    ContrastLooks();
    ~ContrastLooks();
    ContrastLooks(const ContrastLooks &) = delete;
    ContrastLooks &operator=(const ContrastLooks &) = delete;

private:
    QPalette m_originalPalette;
    QFont m_originalFont;
};

// The column "points" with a row for each font size the windows are checked at.
void addFontSizeRows();
// The application's font at the given size in points.
QFont fontOfSize(qreal points);

// The colour of the picture's opaque pixels, or an invalid colour when it has none or more than
// one (antialiased edges, which are partly transparent, aside).
QColor inkOf(const QPixmap &pixmap);
int opaquePixels(const QPixmap &pixmap);
