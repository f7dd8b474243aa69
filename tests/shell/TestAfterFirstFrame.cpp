/*
 * Checks when a callback handed over for a window gets called: once after the first paint, later
 * on for a window that is not shown, and not at all if the window is deleted before the event loop
 * runs.
 */
#include "TestClass.h"

#include "shell/AfterFirstFrame.h"

#include <QPaintEvent>
#include <QTest>
#include <QWidget>

// Work put off until a window's first frame is out.
class TestAfterFirstFrame : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void runsOnceAfterTheFirstPaint();
    void runsForAWindowNotShown();
    void doesNotRunForAWindowDestroyedFirst();
};

namespace {
class CountingWindow : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};
} // namespace

// However late the first paint comes: here the window's updates are held back at first.
void TestAfterFirstFrame::runsOnceAfterTheFirstPaint() {
    CountingWindow window;
    window.resize(120, 80);
    // Must come before show(), or the first paint could happen before the callback is registered.
    window.setUpdatesEnabled(false);
    window.show();
    // Holds the paint count seen at each call, so one list tells both how often and when the
    // callback ran.
    QList<int> paintsWhenRun;
    AfterFirstFrame::run(&window, [&] { paintsWhenRun << window.paints; });
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
    QCOMPARE(window.paints, 0);
    QCOMPARE(paintsWhenRun, QList<int>());

    window.setUpdatesEnabled(true);
    QTRY_COMPARE(paintsWhenRun, QList<int>{1});
    window.update();
    QTRY_COMPARE(window.paints, 2);
    QCoreApplication::processEvents();
    QCOMPARE(paintsWhenRun, QList<int>{1});
}

void TestAfterFirstFrame::runsForAWindowNotShown() {
    QWidget window;
    int runs = 0;
    AfterFirstFrame::run(&window, [&] { ++runs; });
    // The callback must not run inside run() itself, even with no frame to wait for.
    QCOMPARE(runs, 0);
    QTRY_COMPARE(runs, 1);
}

void TestAfterFirstFrame::doesNotRunForAWindowDestroyedFirst() {
    int runs = 0;
    for (const bool shown : {true, false}) {
        auto *window = new CountingWindow;
        if (shown)
            window->show();
        AfterFirstFrame::run(window, [&] { ++runs; });
        delete window;
    }
    // Turns the event loop so that a callback still pending would show.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    QCOMPARE(runs, 0);
}

VANTIRO_TEST_CLASS(TestAfterFirstFrame)

#include "TestAfterFirstFrame.moc"
