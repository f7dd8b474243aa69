#pragma once

#include <QFont>
#include <QString>

class QMessageBox;

// Keeps a message box wide enough for the window manager to show its whole title beside the
// title bar's icon and buttons. Qt sizes a box for its text only, and a short text gave the
// "Preferences Saved." box a title cut to "Vanti…iewer".
class BoxTitleRoom {
public:
    // The width a box needs for title: the title in the bold face most title bars use, and
    // room for an icon and three buttons, both grown with font.
    static int width(const QString &title, const QFont &font);
    // Makes box at least that wide for its current title, in the application's font.
    static void reserve(QMessageBox &box);
};
