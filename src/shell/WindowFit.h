#pragma once

#include <QList>
#include <QMargins>
#include <QRect>

// Fits a saved window frame to the screens as they are now: the frame goes to the screen it
// overlaps most (the first one when it overlaps none), is made no larger than that screen's
// available area and is moved, as little as it takes, to lie inside it. A frame that already
// lies inside one screen's area is kept as it was.
class WindowFit {
public:
    // frame: the window with its title bar and borders. availableAreas: each screen's area
    // without panels; the first is the primary screen. minimumSize: the smallest frame the
    // window allows (a window that cannot shrink further is placed at the area's top left).
    static QRect fitted(const QRect &frame, const QList<QRect> &availableAreas,
                        const QSize &minimumSize = QSize());
};
