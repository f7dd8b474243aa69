#pragma once

#include <QImage>
#include <QList>
#include <QPalette>
#include <QRect>
#include <QString>

class QWidget;

// The contrast of the texts a window shows, measured in a picture of it (see RenderedText):
// each must reach the WCAG AA contrast of 4.5:1 against what it is drawn on.
class TextContrast {
public:
    // A text region of a window: what it shows and where, in the window's coordinates.
    struct Region {
        QString name;
        QRect rect;
    };

    // A rectangle of widget in the coordinates of window.
    static QRect inWindow(const QWidget *widget, const QRect &rect, const QWidget *window);
    // Every label and button with text inside window, less a margin for frames and bevels.
    static QList<Region> controlTexts(QWidget *window);
    // Changes the desktop's palette while window shows, and waits until window has taken it.
    static void switchPalette(QWidget *window, const QPalette &palette);
    // Fails the test at the first region whose text does not reach the contrast.
    static void check(const QImage &image, const QList<Region> &regions);
};
