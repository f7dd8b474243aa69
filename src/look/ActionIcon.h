#pragma once

#include <QColor>
#include <QIcon>

class QStyle;

// The pictures of the tool bar's standard actions.
//
// Where the desktop names an icon theme, they are its icons, as the style finds them. Where it
// names none, the style would search the fallback theme (hicolor, which holds programs' own
// icons, not actions; reading its index alone takes about 8 ms of the start) and then take Qt's
// own bitmaps, drawn for a light palette. The program draws these pictures itself instead: plain
// lines in the colour of the button's caption, so that they read on any palette.
class ActionIcon {
public:
    enum Action { Refresh, Close };

    // True when the desktop names an icon theme other than the fallback one.
    static bool desktopHasIconTheme();
    // The theme's icon for the action, or the drawn one in lineColour.
    static QIcon icon(Action action, const QStyle &style, const QColor &lineColour);
    // The drawn picture alone.
    static QIcon drawn(Action action, const QColor &lineColour);
};
