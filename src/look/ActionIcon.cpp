/*
 * Finds an action's icon in one of two places: the style, when the desktop names an icon theme, or
 * else a LineIconEngine painting in the given colour. Each place has its own enum and its own
 * switch here, so a new action needs a case in both.
 */
#include "look/ActionIcon.h"

#include "look/LineIconEngine.h"

#include <QStyle>

namespace {

LineIconEngine::Picture linePicture(ActionIcon::Action action) {
    switch (action) {
    case ActionIcon::Refresh:
        return LineIconEngine::Refresh;
    case ActionIcon::Close:
        return LineIconEngine::Close;
    case ActionIcon::More:
        return LineIconEngine::More;
    case ActionIcon::MoreBelow:
        return LineIconEngine::MoreBelow;
    }
    return LineIconEngine::Close;
}

} // namespace

bool ActionIcon::desktopHasIconTheme() {
    const QString theme = QIcon::themeName();
    // A theme that is merely the fallback counts as none, just as an empty name does.
    return !theme.isEmpty() && theme != QIcon::fallbackThemeName();
}

QIcon ActionIcon::icon(Action action, const QStyle &style, const QColor &lineColour) {
    if (!desktopHasIconTheme())
        return drawn(action, lineColour);
    return style.standardIcon(standardPixmap(action));
}

QStyle::StandardPixmap ActionIcon::standardPixmap(Action action) {
    switch (action) {
    case Refresh:
        return QStyle::SP_BrowserReload;
    case Close:
        return QStyle::SP_DialogCloseButton;
    case More:
        return QStyle::SP_ToolBarHorizontalExtensionButton;
    case MoreBelow:
        return QStyle::SP_ToolBarVerticalExtensionButton;
    }
    return QStyle::SP_CustomBase;
}

QIcon ActionIcon::drawn(Action action, const QColor &lineColour) {
    // The QIcon takes ownership of the engine and deletes it with its last copy.
    return QIcon(new LineIconEngine(linePicture(action), lineColour));
}
