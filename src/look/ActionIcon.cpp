#include "look/ActionIcon.h"

#include "look/LineIconEngine.h"

#include <QStyle>

bool ActionIcon::desktopHasIconTheme() {
    const QString theme = QIcon::themeName();
    return !theme.isEmpty() && theme != QIcon::fallbackThemeName();
}

QIcon ActionIcon::icon(Action action, const QStyle &style, const QColor &lineColour) {
    if (!desktopHasIconTheme())
        return drawn(action, lineColour);
    return style.standardIcon(action == Refresh ? QStyle::SP_BrowserReload
                                                : QStyle::SP_DialogCloseButton);
}

QIcon ActionIcon::drawn(Action action, const QColor &lineColour) {
    return QIcon(new LineIconEngine(action, lineColour));
}
