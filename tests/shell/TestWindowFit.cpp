/*
 * Passes a saved frame, the usable screen areas and a minimum size to WindowFit::fitted() and
 * compares the rectangle that comes back. The rows cover frames that are kept, moved, shrunk or
 * left alone for lack of a screen.
 */
#include "TestClass.h"

#include "shell/WindowFit.h"

#include <QTest>

// A saved window frame against the screens of today.
class TestWindowFit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fitted_data();
    void fitted();
};

void TestWindowFit::fitted_data() {
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QList<QRect>>("areas");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QRect>("expected");
    const QRect laptop(0, 0, 1280, 800 - 32); // a panel at the bottom
    const QRect big(0, 0, 2560, 1440);
    const QList<QRect> one{laptop};
    const QList<QRect> two{laptop, QRect(1280, 0, 1920, 1080)};

    // QSize() is an invalid size, -1 by -1, and so sets no lower limit.
    QTest::newRow("inside: kept") << QRect(301, 261, 600, 430) << one << QSize()
                                  << QRect(301, 261, 600, 430);
    // Moved just far enough: 1280 - 600 = 680 and 768 - 430 = 338.
    QTest::newRow("from a larger screen, a corner left")
        << QRect(1214, 722, 600, 430) << one << QSize() << QRect(680, 338, 600, 430);
    QTest::newRow("off to the left and above")
        << QRect(-900, -300, 600, 430) << one << QSize() << QRect(0, 0, 600, 430);
    QTest::newRow("14 pt window grown past the bottom")
        << QRect(301, 261, 1050, 730) << one << QSize() << QRect(230, 38, 1050, 730);
    QTest::newRow("larger than the screen: shrunk")
        << QRect(100, 100, 2000, 1200) << one << QSize() << QRect(0, 0, 1280, 768);
    // The width stops at the minimum of 1400, wider than the screen, while the height still
    // shrinks to 768.
    QTest::newRow("cannot shrink below its minimum: top left")
        << QRect(100, 100, 2000, 1200) << one << QSize(1400, 700) << QRect(0, 0, 1400, 768);
    QTest::newRow("on the second screen: stays there")
        << QRect(2000, 100, 600, 430) << two << QSize() << QRect(2000, 100, 600, 430);
    // The second area ends at x 3200 and y 1080, hence 3200 - 600 = 2600 and 1080 - 430 = 650.
    QTest::newRow("mostly on the second screen, over its edge")
        << QRect(2900, 900, 600, 430) << two << QSize() << QRect(2600, 650, 600, 430);
    // Only x changes, since 200 + 430 = 630 still fits into 768.
    QTest::newRow("screen gone: to the primary one")
        << QRect(3500, 200, 600, 430) << one << QSize() << QRect(680, 200, 600, 430);
    QTest::newRow("a bigger screen: kept")
        << QRect(1800, 900, 600, 430) << QList<QRect>{big} << QSize() << QRect(1800, 900, 600, 430);
    QTest::newRow("no screens: unchanged")
        << QRect(10, 10, 600, 430) << QList<QRect>{} << QSize() << QRect(10, 10, 600, 430);
}

void TestWindowFit::fitted() {
    QFETCH(QRect, frame);
    QFETCH(QList<QRect>, areas);
    QFETCH(QSize, minimum);
    QFETCH(QRect, expected);
    QCOMPARE(WindowFit::fitted(frame, areas, minimum), expected);
}

VANTIRO_TEST_CLASS(TestWindowFit)

#include "TestWindowFit.moc"
