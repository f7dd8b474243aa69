/*
 * Drives a small notification window through its phases, from fading in over shown, and held if
 * the pointer is on it, to fading out and closed. The alert object owns the course and makes a new
 * window for each show(), while the window object carries the labels and the button. The pointer's
 * position comes from a function passed to the alert, so the tests decide whether it is pointed
 * at, wherever the real mouse is. Windows are destroyed some time after they close, so the tests
 * follow them with a QPointer and wait for it to become null.
 */
#include "ShellTests.h"
#include "TestClass.h"

#include "shell/DesktopAlert.h"
#include "shell/DesktopAlertWindow.h"
#include "shell/ProgramIcon.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

// The desktop alert: its look, what a click on each part does, and its course from fading in
// to closed.
class TestDesktopAlert : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void layout();
    void longMessageGrowsTheWindow();
    void clicks_data();
    void clicks();
    void secondShowReplacesFirst();
    void runsItsCourse();
    void heldWhilePointedAt();
    void closeButton();
    void closePictureShared();
    void picturesHaveAccessibleNames();
};

// Qt Test calls this after each test and each data row, so a window left over fails the test that
// made it and not the next one.
void TestDesktopAlert::cleanup() {
    // Windows destroyed with deleteLater must be gone before the next test looks.
    QTRY_COMPARE(existingTopLevels<DesktopAlertWindow>(), 0);
}

void TestDesktopAlert::layout() {
    // A point far outside the window, so the alert is not held by the pointer.
    DesktopAlert alert([] { return QPoint(-1000, -1000); });
    alert.setMessageText(QStringLiteral("The General Summary report has been updated."));
    alert.show();
    DesktopAlertWindow *window = alert.window();
    QVERIFY(window && window->isVisible());

    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(window->frameGeometry().size(), QSize(250, 100));
    QCOMPARE(window->frameGeometry().bottomRight(), work.bottomRight());

    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    // Together with the flag above, this keeps the alert from taking the keyboard focus from the
    // window the user is typing in.
    QVERIFY(window->testAttribute(Qt::WA_ShowWithoutActivating));

    QCOMPARE(window->headerLabel()->text(), QStringLiteral(" Vantiro Viewer"));
    QVERIFY(window->headerLabel()->font().bold());
    QCOMPARE(window->headerLabel()->font().pointSize(), 8);
    QVERIFY(!window->pictureLabel()->pixmap().isNull());
    QCOMPARE(window->pictureLabel()->pos(), QPoint(8, 14));

    QLabel *message = window->messageLabel();
    QCOMPARE(message->text(), QStringLiteral("The General Summary report has been updated."));
    QVERIFY(message->wordWrap());
    QVERIFY(message->font().underline());
    QCOMPARE(message->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    QCOMPARE(message->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(window->headerLabel()->cursor().shape(), Qt::ArrowCursor);
    // A new text reaches the window already shown. The label drops the carriage returns, so "\n\r"
    // becomes "\n", while messageText() gives back the text as it was set.
    alert.setMessageText(QStringLiteral("\n\rReport complete.\n\r\n\r12/14/05"));
    QCOMPARE(message->text(), QStringLiteral("\nReport complete.\n\n12/14/05"));
    QCOMPARE(alert.messageText(), QStringLiteral("\n\rReport complete.\n\r\n\r12/14/05"));

    // The body, the strip and the frame as drawn.
    const QImage image = window->grab().toImage();
    // The first point lies in the strip along the top and the second on the left frame. The next
    // two lie near the top and the bottom of the body, whose colour changes on the way down, hence
    // their tolerance of 2.
    QCOMPARE(image.pixelColor(125, 3), QColor(0, 48, 148));
    QCOMPARE(image.pixelColor(0, 50), QColor(128, 128, 128));
    const QColor top = image.pixelColor(4, 9);
    const QColor bottom = image.pixelColor(4, 98);
    QVERIFY2(qAbs(top.red() - 214) <= 2 && qAbs(top.blue() - 245) <= 2, "pale blue at the top");
    QVERIFY2(qAbs(bottom.red() - 230) <= 2 && qAbs(bottom.blue() - 249) <= 2,
             "lighter blue at the bottom");

    // It starts transparent and fades in.
    QCOMPARE(alert.phase(), DesktopAlert::Phase::FadingIn);
    // Looked at before the first QTRY_ wait, which runs the event loop and lets the fade go on.
    QVERIFY(window->windowOpacity() < 0.5);
    QTRY_COMPARE(alert.phase(), DesktopAlert::Phase::Shown);
    QCOMPARE(window->windowOpacity(), 1.0);
}

// A report's announcement with the sites that rose below it: every line shows, the window
// grows downwards and still ends at the work area's corner.
void TestDesktopAlert::longMessageGrowsTheWindow() {
    DesktopAlert alert([] { return QPoint(-1000, -1000); });
    alert.setMessageText(QStringLiteral(
        "\n\rGeneral Summary Report update complete.\n\r\n\r12/14/2005 3:07:09 PM\n\r"
        "www.example.com +128 page views, shop.example.com +3 page views, b.example +1 page "
        "view"));
    alert.show();
    DesktopAlertWindow *window = alert.window();
    QVERIFY(window);

    QLabel *message = window->messageLabel();
    QVERIFY(window->height() > 100);
    QCOMPARE(window->width(), 250);
    // The label is at least as high as its wrapped text needs at this width, so no line is cut
    // off; the next check keeps its lower edge inside the window.
    QVERIFY(message->height() >= message->heightForWidth(message->width()));
    QVERIFY(message->geometry().bottom() < window->height());
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // With the corner fixed, the additional height moves the window's top edge up the screen.
    QCOMPARE(window->frameGeometry().bottomRight(), work.bottomRight());
}

void TestDesktopAlert::clicks_data() {
    QTest::addColumn<QString>("part");
    QTest::addColumn<int>("clicks");
    // Only the message text acts as a link; the header and the picture ignore clicks.
    QTest::newRow("message") << QStringLiteral("Message") << 1;
    QTest::newRow("header") << QStringLiteral("Header") << 0;
    QTest::newRow("picture") << QStringLiteral("Picture") << 0;
}

void TestDesktopAlert::clicks() {
    QFETCH(QString, part);
    QFETCH(int, clicks);
    DesktopAlert alert([] { return QPoint(-1000, -1000); });
    alert.setMessageText(QStringLiteral("New data"));
    QSignalSpy clicked(&alert, &DesktopAlert::messageClicked);
    alert.show();
    // The part is the label's object name, so the names in the table must match those the window
    // sets.
    auto *target = alert.window()->findChild<QLabel *>(part);
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(clicked.size(), clicks);
    // Even a click on the message leaves the alert up.
    QVERIFY(alert.isShown());
}

void TestDesktopAlert::secondShowReplacesFirst() {
    DesktopAlert alert([] { return QPoint(-1000, -1000); });
    alert.setMessageText(QStringLiteral("first"));
    alert.show();
    QPointer<DesktopAlertWindow> first = alert.window();
    // Waiting for Shown first makes the FadingIn below proof that the course has started again.
    QTRY_COMPARE(alert.phase(), DesktopAlert::Phase::Shown);

    alert.setMessageText(QStringLiteral("second"));
    alert.show();
    QVERIFY(alert.window() != first);
    QCOMPARE(alert.phase(), DesktopAlert::Phase::FadingIn);
    // The old window is still allowed to exist when show() returns, but it must go soon after.
    QTRY_VERIFY(first.isNull());
    const QList<DesktopAlertWindow *> shown = visibleTopLevels<DesktopAlertWindow>();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first()->messageText(), QStringLiteral("second"));
}

void TestDesktopAlert::runsItsCourse() {
    DesktopAlert alert([] { return QPoint(-1000, -1000); });
    // A short display time, so the whole course fits into the waits below.
    alert.setDisplayDuration(20);
    alert.show();
    QPointer<DesktopAlertWindow> window = alert.window();
    QTRY_COMPARE(alert.phase(), DesktopAlert::Phase::FadingOut);
    QTRY_COMPARE(alert.phase(), DesktopAlert::Phase::Closed);
    QVERIFY(!alert.isShown());
    QTRY_VERIFY(window.isNull());
}

void TestDesktopAlert::heldWhilePointedAt() {
    bool pointing = true;
    // The position is asked for anew each time and reads pointing by reference, so changing the
    // variable moves the pointer. The point lies 100 left of and 50 above the corner, inside the
    // window of 250 by 100.
    DesktopAlert held([&] {
        const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
        return pointing ? work.bottomRight() - QPoint(100, 50) : QPoint(-1000, -1000);
    });
    held.setDisplayDuration(20);
    held.show();
    // The display time runs out while the pointer is on the window, which leads to Held and not to
    // FadingOut.
    QTRY_COMPARE(held.phase(), DesktopAlert::Phase::Held);
    QCOMPARE(held.window()->windowOpacity(), 1.0);
    QVERIFY(held.window()->isVisible());

    pointing = false;
    QTRY_COMPARE(held.phase(), DesktopAlert::Phase::FadingOut);
    QTRY_COMPARE(held.phase(), DesktopAlert::Phase::Closed);
}

void TestDesktopAlert::closeButton() {
    DesktopAlert alert([] { return QPoint(-1000, -1000); });
    alert.show();
    QPointer<DesktopAlertWindow> window = alert.window();
    QTest::mouseClick(window->closeButton(), Qt::LeftButton);
    // Compared without a wait: the button closes the alert at once, with no fade. The window is
    // hidden first and destroyed later, so it can still be asked whether it is visible.
    QCOMPARE(alert.phase(), DesktopAlert::Phase::Closed);
    QVERIFY(!window->isVisible());
    QTRY_VERIFY(window.isNull());
}

// Every alert shows the same close picture: a picture of its own each time would leave one
// more scaled copy in Qt's pixmap cache with every alert of a long session.
void TestDesktopAlert::closePictureShared() {
    DesktopAlert alert([] { return QPoint(-1000, -1000); });
    alert.show();
    const QIcon first = alert.window()->closeButton()->icon();
    QVERIFY(!first.isNull());
    alert.show();
    const QIcon second = alert.window()->closeButton()->icon();
    // Equal cache keys mean that both icons share the same data; two icons loaded separately would
    // differ, even with the same picture.
    QCOMPARE(second.cacheKey(), first.cacheKey());
    alert.close();
}

// Controls and pictures without text of their own have names for a screen reader.
void TestDesktopAlert::picturesHaveAccessibleNames() {
    // The window is built directly, without an alert and without being shown, as the names must be
    // set by its constructor.
    DesktopAlertWindow alert(QStringLiteral(" Vantiro Viewer"), QStringLiteral("New data"),
                             ProgramIcon::icon());
    QCOMPARE(alert.closeButton()->accessibleName(), QStringLiteral("Close"));
    QCOMPARE(alert.pictureLabel()->accessibleName(), QStringLiteral("Vantiro Viewer"));
}

VANTIRO_TEST_CLASS(TestDesktopAlert)

#include "TestDesktopAlert.moc"
