#include "session/WindowPlacement.h"

#include "settings/Preferences.h"
#include "shell/WindowFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

void WindowPlacement::restore(QWidget &window, const Preferences &preferences) {
    using N = Preferences::Number;
    window.move(preferences.number(N::WindowLeft, window.x()),
                preferences.number(N::WindowTop, window.y()));
    const int height = preferences.number(N::WindowHeight, window.height());
    window.resize(preferences.number(N::WindowWidth, window.width()), height);
    fitToScreens(window);
}

void WindowPlacement::store(const QWidget &window, Preferences &preferences) {
    using N = Preferences::Number;
    preferences.setNumber(N::WindowLeft, window.x());
    preferences.setNumber(N::WindowTop, window.y());
    preferences.setNumber(N::WindowHeight, window.height());
    preferences.setNumber(N::WindowWidth, window.width());
}

void WindowPlacement::fitToScreens(QWidget &window) {
    QList<QRect> areas;
    if (QScreen *primary = QGuiApplication::primaryScreen())
        areas << primary->availableGeometry();
    for (QScreen *screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            areas << screen->availableGeometry();
    // Before the window is shown its frame is not known yet: the title bar below the position
    // (the frame's corner) is reckoned with.
    const QSize titleBar(0,
                         window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window));
    const QRect fitted = WindowFit::fitted(QRect(window.pos(), window.size() + titleBar), areas,
                                           window.minimumSize() + titleBar);
    window.move(fitted.topLeft());
    window.resize(fitted.size() - titleBar);
}
