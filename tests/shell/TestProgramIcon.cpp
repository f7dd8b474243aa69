#include "TestClass.h"

#include "shell/ProgramIcon.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>

#include <algorithm>
#include <cstdlib>

// The program's picture as the program paints it, against packaging/icons/vantiro.svg, the
// picture the desktop shows for the program (its menu entry, its package): the two must stay
// alike.
class TestProgramIcon : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void matchesTheDesktopPicture_data();
    void matchesTheDesktopPicture();
};

namespace {
QImage desktopPicture(int side) {
    QSvgRenderer renderer(QStringLiteral(VANTIRO_PROGRAM_ICON_SVG));
    if (!renderer.isValid())
        return {};
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, side, side));
    return image;
}

int channelDifference(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}
} // namespace

void TestProgramIcon::matchesTheDesktopPicture_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<qreal>("scale");
    QTest::newRow("16") << 16 << 1.0;
    QTest::newRow("24 at 1.5") << 24 << 1.5;
    QTest::newRow("32 at 2") << 32 << 2.0;
    QTest::newRow("48") << 48 << 1.0;
    QTest::newRow("64") << 64 << 1.0;
    QTest::newRow("256") << 256 << 1.0;
}

// Anti-aliasing may differ at an edge here and there; a colour, a bar or a corner that differs
// changes many pixels by far more.
void TestProgramIcon::matchesTheDesktopPicture() {
    QFETCH(int, size);
    QFETCH(qreal, scale);
    const QImage painted = ProgramIcon::icon()
                               .pixmap(QSize(size, size), scale)
                               .toImage()
                               .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int side = qRound(size * scale);
    QCOMPARE(painted.size(), QSize(side, side));
    const QImage desktop = desktopPicture(side);
    QVERIFY2(!desktop.isNull(), VANTIRO_PROGRAM_ICON_SVG);

    int largest = 0;
    int beyondEdgeNoise = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int difference = channelDifference(painted.pixel(x, y), desktop.pixel(x, y));
            largest = std::max(largest, difference);
            if (difference > 8)
                ++beyondEdgeNoise;
        }
    }
    QVERIFY2(largest <= 32, qPrintable(QStringLiteral("a pixel differs by %1").arg(largest)));
    QVERIFY2(beyondEdgeNoise * 1000 <= side * side,
             qPrintable(QStringLiteral("%1 pixels differ by more than 8").arg(beyondEdgeNoise)));
}

VANTIRO_TEST_CLASS(TestProgramIcon)

#include "TestProgramIcon.moc"
