#pragma once

#include <QFont>
#include <QPalette>

// The test classes of this executable, run one after another by main().
int runContrastTests(int argc, char **argv);
int runFontScalingTests(int argc, char **argv);
int runKeyboardTests(int argc, char **argv);
int runReportExportTests(int argc, char **argv);
int runBrowserFailureTests(int argc, char **argv);

// A light palette (Fusion's own) and a dark one as desktops set it (Fusion with the colours
// of a typical dark scheme).
QPalette lightPalette();
QPalette darkPalette();
// The application's font at the given size in points.
QFont fontOfSize(qreal points);
