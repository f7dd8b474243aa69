#pragma once

#include <QStringList>
#include <QTest>

class QWidget;

// The controls of a window whose texts are cut.
class ClippedControls {
public:
    // Every visible label, button, group box title and tab of window whose text needs more room
    // than it has, as "name \"text\" (width x height)".
    static QStringList of(QWidget *window);
};

// Fails the test unless no text of window is cut, and names those that are.
#define VERIFY_NOTHING_CLIPPED(window)                                                             \
    do {                                                                                           \
        const QStringList clippedControls = ClippedControls::of(window);                           \
        QVERIFY2(clippedControls.isEmpty(),                                                        \
                 qPrintable(clippedControls.join(QStringLiteral("; "))));                          \
    } while (false)
