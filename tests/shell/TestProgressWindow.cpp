#include "ShellTests.h"
#include "TestClass.h"

#include "shell/ProgressWindow.h"
#include "shell/ProgressWindowFrame.h"

#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {
QProgressBar *barOf(ProgressWindowFrame *frame) {
    return frame->findChild<QProgressBar *>(QStringLiteral("Bar"));
}

QLabel *textOf(ProgressWindowFrame *frame) {
    return frame->findChild<QLabel *>(QStringLiteral("Text"));
}

// Runs a nested event loop for a moment, as a modal message box does.
void runNestedLoop() {
    QEventLoop loop;
    QTimer::singleShot(30, &loop, &QEventLoop::quit);
    loop.exec();
}
} // namespace

// The progress window: its layout, its ticks, and a window hidden or shown again from inside
// a tick that runs a modal box.
class TestProgressWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void layout();
    void showWhileShownStartsAgain();
    void ticks();
    void handlerEndsShowing_data();
    void handlerEndsShowing();
    void hiddenFromInsideTick();
    void reshownFromNestedLoop();
    void refusesClose();
};

void TestProgressWindow::cleanup() {
    // Windows destroyed with deleteLater must be gone before the next test looks.
    QTRY_COMPARE(existingTopLevels<ProgressWindowFrame>(), 0);
}

void TestProgressWindow::layout() {
    QWidget mainWindow;
    mainWindow.setGeometry(301, 261, 600, 400); // never shown: hidden in the tray

    ProgressWindow progress(&mainWindow);
    progress.setText(QStringLiteral("Logging into Vantiro..."));
    progress.show();

    ProgressWindowFrame *frame = progress.window();
    QVERIFY(frame);
    QVERIFY(frame->isVisible());
    QCOMPARE(frame->windowTitle(), QStringLiteral("Vantiro Viewer"));
    QCOMPARE(frame->size(), QSize(316, 65));
    QCOMPARE(textOf(frame)->text(), QStringLiteral("Logging into Vantiro..."));
    QCOMPARE(textOf(frame)->pos(), QPoint(16, 12));
    QCOMPARE(barOf(frame)->geometry(), QRect(16, 33, 284, 16));
    QCOMPARE(barOf(frame)->minimum(), 0);
    QCOMPARE(barOf(frame)->maximum(), 100);
    QVERIFY(!frame->findChild<QPushButton *>()); // no Cancel button

    const Qt::WindowFlags flags = frame->windowFlags();
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
    QCOMPARE(frame->windowModality(), Qt::NonModal);
    QVERIFY(frame->testAttribute(Qt::WA_ShowWithoutActivating));

    // Centred over the hidden main window, give or take the window frame.
    const QPoint offset = frame->frameGeometry().center() - mainWindow.frameGeometry().center();
    QVERIFY2(offset.manhattanLength() <= 4, "centred over the hidden main window");

    // Position and text take effect at once while shown.
    progress.setPosition(42);
    progress.setText(QStringLiteral("Logging out..."));
    QCOMPARE(barOf(frame)->value(), 42);
    QCOMPARE(textOf(frame)->text(), QStringLiteral("Logging out..."));
}

void TestProgressWindow::showWhileShownStartsAgain() {
    ProgressWindow progress(nullptr);
    progress.setOnShow([&] { progress.setPosition(0); }); // as the main window's handler does
    progress.show();
    QPointer<ProgressWindowFrame> first = progress.window();
    progress.setPosition(56);
    QCOMPARE(barOf(first)->value(), 56);

    progress.show();
    ProgressWindowFrame *second = progress.window();
    QVERIFY(second != first);
    QCOMPARE(progress.position(), 0);
    QCOMPARE(barOf(second)->value(), 0);
    QVERIFY(second->isVisible());
    QTRY_VERIFY(first.isNull());
    QCOMPARE(visibleTopLevels<ProgressWindowFrame>().size(), 1);
}

void TestProgressWindow::ticks() {
    ProgressWindow progress(nullptr);
    progress.setInterval(5);
    int calls = 0;
    progress.setOnProgress([&](bool &continueShowing) {
        QVERIFY(continueShowing);
        ++calls;
        progress.setPosition(progress.position() + 2);
    });

    // No call before the first interval has passed.
    progress.show();
    QCOMPARE(calls, 0);
    QTRY_VERIFY(calls >= 3);
    QVERIFY(progress.isShown());
    QCOMPARE(barOf(progress.window())->value(), qMin(progress.position(), 100));

    progress.hide();
    QVERIFY(!progress.isShown());
    QVERIFY(!progress.window());
    QCOMPARE(visibleTopLevels<ProgressWindowFrame>().size(), 0);
}

void TestProgressWindow::handlerEndsShowing_data() {
    QTest::addColumn<bool>("stop");
    QTest::addColumn<int>("interval");
    QTest::newRow("handler says stop") << true << 5;
    QTest::newRow("handler sets interval 0") << false << 0;
}

void TestProgressWindow::handlerEndsShowing() {
    QFETCH(bool, stop);
    QFETCH(int, interval);
    ProgressWindow progress(nullptr);
    progress.setInterval(5);
    int calls = 0;
    progress.setOnProgress([&](bool &continueShowing) {
        ++calls;
        continueShowing = !stop;
        progress.setInterval(interval);
    });
    progress.show();
    QTRY_VERIFY(!progress.isShown());
    QCOMPARE(calls, 1);
    QCOMPARE(visibleTopLevels<ProgressWindowFrame>().size(), 0);
}

void TestProgressWindow::hiddenFromInsideTick() {
    ProgressWindow progress(nullptr);
    progress.setInterval(5);
    int calls = 0;
    QPointer<ProgressWindowFrame> old;
    bool aliveAfterNestedLoop = false;
    progress.setOnProgress([&](bool &) {
        ++calls;
        old = progress.window();
        // The watchdog's failure path: hide the window, then show a modal box.
        progress.hide();
        runNestedLoop();
        aliveAfterNestedLoop = !old.isNull() && !old->isVisible();
    });
    progress.show();
    QTRY_COMPARE(calls, 1);
    QVERIFY2(aliveAfterNestedLoop, "destroyed only after the call returned, hidden at once");
    QVERIFY(!progress.isShown());
    QTRY_VERIFY(old.isNull());
    QCOMPARE(existingTopLevels<ProgressWindowFrame>(), 0);
    // No further call can come: nothing is left that could tick.
    QVERIFY(!progress.window());
    QCOMPARE(calls, 1);
}

void TestProgressWindow::reshownFromNestedLoop() {
    ProgressWindow progress(nullptr);
    progress.setInterval(5);
    progress.setText(QStringLiteral("Downloading General Summary report..."));
    int calls = 0;
    QPointer<ProgressWindowFrame> first;
    bool firstKeptUntilReturn = false;
    progress.setOnProgress([&](bool &) {
        if (++calls > 1)
            return;
        first = progress.window();
        // A modal box runs; meanwhile a response hides the window and a new request shows it.
        QTimer::singleShot(0, [&] {
            progress.hide();
            progress.setText(QStringLiteral("Logging out..."));
            progress.show();
        });
        runNestedLoop();
        firstKeptUntilReturn = !first.isNull() && !first->isVisible();
    });
    progress.show();
    QTRY_VERIFY(calls >= 3); // the new window ticks on
    QVERIFY2(firstKeptUntilReturn, "the old window lives, hidden, until the call returns");
    QVERIFY(progress.isShown());
    QTRY_VERIFY(first.isNull());
    QCOMPARE(visibleTopLevels<ProgressWindowFrame>().size(), 1);
    QCOMPARE(textOf(progress.window())->text(), QStringLiteral("Logging out..."));
}

void TestProgressWindow::refusesClose() {
    ProgressWindow progress(nullptr);
    progress.show();
    ProgressWindowFrame *frame = progress.window();
    // The window manager's close (Alt+F4, a close request) arrives as a close event.
    QVERIFY(!frame->close());
    QVERIFY(frame->isVisible());
    QVERIFY(progress.isShown());
}

VANTIRO_TEST_CLASS(TestProgressWindow)

#include "TestProgressWindow.moc"
