#pragma once

#include <QStringList>

class QWidget;

// The controls of a window whose texts are cut.
class ClippedControls {
public:
    // Every visible label, button, group box title and tab of window whose text needs more room
    // than it has, as "name \"text\" (width x height)".
    static QStringList of(QWidget *window);
};
