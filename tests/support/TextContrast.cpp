/*
 * Collects where a window shows text, measures ink and background there in a picture of the
 * window, and fails the running test below the required contrast. The regions of controlTexts()
 * are in window coordinates, so the image given to check() has to show that same window from its
 * top left corner.
 */
#include "TextContrast.h"

#include "RenderedText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>

QRect TextContrast::inWindow(const QWidget *widget, const QRect &rect, const QWidget *window) {
    return QRect(widget->mapTo(window, rect.topLeft()), rect.size());
}

QList<TextContrast::Region> TextContrast::controlTexts(QWidget *window) {
    QList<Region> regions;
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (label->isVisible() && !label->text().isEmpty())
            regions << Region{label->objectName(),
                              inWindow(label, label->contentsRect().adjusted(1, 0, -1, 0), window)};
    }
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (button->isVisible() && !button->text().isEmpty())
            regions << Region{button->objectName(),
                              inWindow(button, button->rect().adjusted(5, 5, -5, -5), window)};
    }
    return regions;
}

void TextContrast::switchPalette(QWidget *window, const QPalette &palette) {
    QApplication::setPalette(palette);
    // The new palette reaches the window through events, which the wait processes. On a timeout
    // the macro returns from this helper only; the caller goes on with a failed test.
    QTRY_COMPARE(window->palette().color(QPalette::Text), palette.color(QPalette::Text));
    QTRY_COMPARE(window->palette().color(QPalette::Base), palette.color(QPalette::Base));
}

void TextContrast::check(const QImage &image, const QList<Region> &regions) {
    // Without this an empty list would pass with nothing measured.
    QVERIFY(!regions.isEmpty());
    for (const Region &region : regions) {
        const RenderedText seen = RenderedText::measure(image, region.rect);
        qInfo("%-28s ink %s on %s: %.2f:1", qPrintable(region.name), qPrintable(seen.ink.name()),
              qPrintable(seen.background.name()), seen.contrast);
        // The unrounded ratio decides: 4.496 fails although the message prints it as 4.50:1.
        QVERIFY2(seen.contrast >= 4.5,
                 qPrintable(QStringLiteral("%1: %2 on %3 is only %4:1")
                                .arg(region.name, seen.ink.name(), seen.background.name())
                                .arg(seen.contrast, 0, 'f', 2)));
    }
}
