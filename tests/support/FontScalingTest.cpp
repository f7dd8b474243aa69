/*
 * Keeps the application's font from before the first test and puts it back after each row, so a
 * size set by useFontOfRow() does not reach the next.
 */
#include "FontScalingTest.h"

#include "Looks.h"
#include "TestLanguage.h"

#include <QApplication>
#include <QTest>

qreal FontScalingTest::useFontOfRow() {
    QFETCH(qreal, points);
    QApplication::setFont(fontOfSize(points));
    return points;
}

void FontScalingTest::initTestCase() {
    m_originalFont = QApplication::font();
    qInfo("device pixel ratio %.1f", qApp->devicePixelRatio());
    QCOMPARE(m_translations.install(QLocale::system().uiLanguages()), expectedTestLanguage());
}

void FontScalingTest::cleanup() {
    QApplication::setFont(m_originalFont);
}
