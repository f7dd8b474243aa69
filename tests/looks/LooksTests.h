#pragma once

#include <QFont>
#include <QPalette>

// What the test classes of this executable share.

// A light palette (Fusion's own) and a dark one as desktops set it (Fusion with the colours
// of a typical dark scheme).
QPalette lightPalette();
QPalette darkPalette();
// The columns "palette" and "beforeCreation" with a row for each palette made current before the
// window is, and one for each made current while the window shows (the other palette first).
void addPaletteRows();
// Makes current the palette a row's window is made under.
void applyPaletteAtCreation(const QPalette &palette, bool beforeCreation);
// The application's font at the given size in points.
QFont fontOfSize(qreal points);
