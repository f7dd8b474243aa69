#pragma once

class Preferences;
class QWidget;

// The main window's saved position and size: restored at start and fitted to the screens as
// they are now, stored at Save and at Exit.
class WindowPlacement {
public:
    static void restore(QWidget &window, const Preferences &preferences);
    // Throws IniFileError when the file refuses.
    static void store(const QWidget &window, Preferences &preferences);

private:
    static void fitToScreens(QWidget &window);
};
