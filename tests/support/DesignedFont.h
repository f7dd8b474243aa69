#pragma once

#include <QApplication>
#include <QFont>

// The windows' pixel sizes are designed for an 8 point font and grow with a larger one. Tests
// that check the designed sizes run at 8 points; the font-scaling tests (TestFontScaling of the
// shell, TestMainWindowFontScaling of the session) cover the larger fonts.
inline void useDesignedFont() {
    QFont font = QApplication::font();
    font.setPointSize(8);
    QApplication::setFont(font);
}
