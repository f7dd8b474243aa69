#pragma once

#include <QIcon>
#include <QPixmap>

// The program's picture (a blue rounded square with a white bar chart) in 16, 32, 48 and 64
// pixels, for the window, the tray, the desktop alert and the About box.
class ProgramIcon {
public:
    // All sizes in one icon.
    static QIcon icon();
    // The picture at size x size pixels, scaled from the nearest stored size.
    static QPixmap pixmap(int size);
};
