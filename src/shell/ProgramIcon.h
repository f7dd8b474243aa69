#pragma once

#include <QIcon>
#include <QPixmap>

class QWidget;

// The program's picture (a blue rounded square with a white bar chart), painted at whatever size
// and device pixel ratio it is shown: the window, the tray, the desktop alert and the About box
// all stay sharp on high-resolution screens.
class ProgramIcon {
public:
    // An icon that paints the picture at every size asked of it.
    static QIcon icon();
    // The picture at size x size logical pixels for the device pixel ratio of widget's screen
    // (of the primary screen without a widget).
    static QPixmap pixmap(int size, const QWidget *widget = nullptr);
};
