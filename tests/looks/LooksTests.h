#pragma once

#include <QFont>
#include <QPalette>

// What the test classes of this executable share.

// A light palette (Fusion's own) and a dark one as desktops set it (Fusion with the colours
// of a typical dark scheme).
QPalette lightPalette();
QPalette darkPalette();
// The application's font at the given size in points.
QFont fontOfSize(qreal points);
