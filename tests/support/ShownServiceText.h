#pragma once

#include <QString>
#include <QStringList>

// What a hostile service may send as a site's name or a message, and the places in the
// program's windows that show such a text as they must not.
class ShownServiceText {
public:
    // A text that loads a picture from a file and draws a link and a banner where it is read as
    // markup (the picture is missing: a test that finds it read so must not take all memory),
    // holds control characters, and is longer than any window title or tooltip may be.
    static QString hostile();
    // A part of hostile() that every place showing it keeps.
    static QString marker() { return QStringLiteral("file:///vt/x.png"); }

    // Every widget and action of the application that shows a text holding marker() wrongly:
    // a label that may read it as markup, a window title, tooltip or menu item longer than
    // ServiceText lets one line be, a control character other than a line break in a label.
    static QStringList faults();
    // The same for one text shown on one line (a tooltip's line, a menu item) named where.
    static QStringList lineFaults(const QString &where, const QString &text);
};
