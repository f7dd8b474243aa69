/*
 * Shows each window under the palettes of addPaletteRows(), grabs its picture and has TextContrast
 * check the texts of its controls against it. The beforeCreation column decides whether the
 * palette is applied before the window is built or switched once it is on screen, as a window may
 * pick up colours at either time.
 */
#include "Looks.h"
#include "TestClass.h"
#include "TextContrast.h"

#include "shell/AboutBox.h"
#include "shell/DesktopAlertWindow.h"
#include "shell/ProgramIcon.h"
#include "shell/ProgressWindowFrame.h"

#include <QApplication>
#include <QTest>
#include <optional>

// Every text of the shell's windows reads against what it is drawn on, under light and dark
// palettes, set before a window is made or changed while it shows.
class TestWindowContrast : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void desktopAlert_data();
    void desktopAlert();
    void aboutBox_data();
    void aboutBox();
    void progressWindow_data();
    void progressWindow();

private:
    // Optional, so that the looks are set up and dropped with the test run rather than with the
    // test object.
    std::optional<ContrastLooks> m_looks;
};

void TestWindowContrast::initTestCase() {
    m_looks.emplace();
}

void TestWindowContrast::cleanupTestCase() {
    m_looks.reset();
}

// The application palette is global. Qt Test calls init() before each data row, so a dark palette
// from one row does not leak into the next.
void TestWindowContrast::init() {
    QApplication::setPalette(lightPalette());
}

void TestWindowContrast::desktopAlert_data() {
    addPaletteRows();
}

void TestWindowContrast::desktopAlert() {
    QFETCH(QPalette, palette);
    QFETCH(bool, beforeCreation);
    applyPaletteAtCreation(palette, beforeCreation);

    DesktopAlertWindow alert(QStringLiteral(" Vantiro Viewer"),
                             QStringLiteral("\n\rGeneral Summary Report update complete.\n\r\n\r"
                                            "15 Dec 2026 14:48:15"),
                             ProgramIcon::icon());
    alert.show();
    // The later palette switch has to reach a window that is already showing, so exposure is
    // awaited first.
    QVERIFY(QTest::qWaitForWindowExposed(&alert));
    if (!beforeCreation)
        TextContrast::switchPalette(&alert, palette);
    TextContrast::check(alert.grab().toImage(), TextContrast::controlTexts(&alert));
}

void TestWindowContrast::aboutBox_data() {
    addPaletteRows();
}

void TestWindowContrast::aboutBox() {
    QFETCH(QPalette, palette);
    QFETCH(bool, beforeCreation);
    applyPaletteAtCreation(palette, beforeCreation);

    AboutBox box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    if (!beforeCreation)
        TextContrast::switchPalette(&box, palette);
    // Waits until the window is fully opaque before its picture is taken.
    QTRY_COMPARE(box.windowOpacity(), 1.0);
    TextContrast::check(box.grab().toImage(), TextContrast::controlTexts(&box));
}

void TestWindowContrast::progressWindow_data() {
    addPaletteRows();
}

void TestWindowContrast::progressWindow() {
    QFETCH(QPalette, palette);
    QFETCH(bool, beforeCreation);
    applyPaletteAtCreation(palette, beforeCreation);

    ProgressWindowFrame frame;
    frame.setText(QStringLiteral("Downloading General Summary report..."));
    frame.setPosition(40);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    if (!beforeCreation)
        TextContrast::switchPalette(&frame, palette);
    TextContrast::check(frame.grab().toImage(), TextContrast::controlTexts(&frame));
}

VANTIRO_TEST_CLASS(TestWindowContrast)

#include "TestWindowContrast.moc"
