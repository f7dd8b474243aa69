#include "ClippedControls.h"
#include "FontScalingTest.h"
#include "Looks.h"
#include "TestClass.h"

#include "shell/AboutBox.h"
#include "shell/DesktopAlertWindow.h"
#include "shell/ProgramIcon.h"
#include "shell/ProgressWindowFrame.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

// The shell's smaller windows at the desktop's font sizes: no text cut, the alert's texts grown
// with the font; and the program's pictures drawn for the device's pixels. In English, and in the
// language of the CTest entries test_shell.TestFontScaling.de and .fr (German has the
// longest texts).
class TestFontScaling : public FontScalingTest {
    Q_OBJECT

private Q_SLOTS:
    void smallerWindows_data();
    void smallerWindows();
    void picturesAtDevicePixelRatio();
};

void TestFontScaling::smallerWindows_data() {
    addFontSizeRows();
}

void TestFontScaling::smallerWindows() {
    const qreal points = useFontOfRow();

    DesktopAlertWindow alert(
        QStringLiteral(" Vantiro Viewer"),
        QStringLiteral("\n\r") +
            QCoreApplication::translate("ReportLoader", "General Summary Report update complete.") +
            QStringLiteral("\n\r\n\r15 Dec 2026 14:48:15"),
        ProgramIcon::icon());
    ProgressWindowFrame progress;
    progress.setText(
        QCoreApplication::translate("TMainForm", "Downloading General Summary report..."));
    AboutBox about;
    for (QWidget *window : std::initializer_list<QWidget *>{&alert, &progress, &about}) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        VERIFY_NOTHING_CLIPPED(window);
    }
    // The alert's texts grow with the desktop's font, never below the designed 8 points.
    QCOMPARE(alert.headerLabel()->font().pointSizeF(), qMax<qreal>(8.0, points));
}

void TestFontScaling::picturesAtDevicePixelRatio() {
    AboutBox about;
    DesktopAlertWindow alert(QStringLiteral(" Vantiro Viewer"), QStringLiteral("New data"),
                             ProgramIcon::icon());
    const qreal ratio = about.devicePixelRatioF();
    const QPixmap aboutPicture = about.findChild<QLabel *>(QStringLiteral("Icon"))->pixmap();
    const QPixmap alertPicture = alert.pictureLabel()->pixmap();
    for (const QPixmap &picture : {aboutPicture, alertPicture}) {
        QCOMPARE(picture.devicePixelRatio(), ratio);
        // Drawn for the device's pixels, not scaled up from a smaller picture: the edge of the
        // rounded square is as sharp as the device allows.
        QCOMPARE(picture.size(), picture.deviceIndependentSize().toSize() * ratio);
    }
    const QPixmap big = ProgramIcon::icon().pixmap(QSize(256, 256), ratio);
    QCOMPARE(big.size(), QSize(256, 256) * ratio);
    // Its centre column at the tallest bar is white, its corner transparent.
    const QImage image = big.toImage();
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(QColor(image.pixel(int(46.5 / 64 * image.width()), image.height() / 2)),
             QColor(Qt::white));
}

VANTIRO_TEST_CLASS(TestFontScaling)

#include "TestFontScaling.moc"
