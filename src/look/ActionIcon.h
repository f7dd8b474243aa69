#pragma once

#include <QColor>
#include <QIcon>
#include <QStyle>

// The pictures of the tool bar's standard actions, and the arrows of the button that shows what
// no longer fits on a bar.
//
// Where the desktop names an icon theme, they are its icons, as the style finds them. Where it
// names none, the style would search the fallback theme (hicolor, which holds programs' own
// icons, not actions; reading its index alone takes about 8 ms of the start) and then take Qt's
// own bitmaps, drawn for a light palette. The program draws these pictures itself instead: plain
// lines in the colour of the button's caption, so that they read on any palette.
class ActionIcon {
public:
    // More: the arrows of a horizontal bar's button (pointing on, to the right); MoreBelow: of a
    // vertical bar's (pointing down).
    enum Action { Refresh, Close, More, MoreBelow };

    // True when the desktop names an icon theme other than the fallback one.
    static bool desktopHasIconTheme();
    // The theme's icon for the action, or the drawn one in lineColour.
    static QIcon icon(Action action, const QStyle &style, const QColor &lineColour);
    // The drawn picture alone.
    static QIcon drawn(Action action, const QColor &lineColour);

private:
    // The style's standard picture of the action.
    static QStyle::StandardPixmap standardPixmap(Action action);
};
