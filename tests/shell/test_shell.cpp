/*
 * Tests the shell's windows and start-up helpers against real widgets, desktop files, lock files
 * and sockets. Windows are shown, ticked and clicked, then looked up among the application's
 * top-level widgets, since a replaced window lives on hidden until its deferred deletion. Modal
 * boxes are answered by a timer that has to be set up before the blocking call. The
 * single-instance tests rely on initTestCase having pointed the runtime folder at a private one,
 * and cleanup waits after each test until no progress or alert window is left.
 */
#include "BuildConfig.h"
#include "DesignedFont.h"
#include "shell/AboutBox.h"
#include "shell/DesktopAlert.h"
#include "shell/DesktopAlertWindow.h"
#include "shell/MessageBoxDialogs.h"
#include "shell/ProgressWindow.h"
#include "shell/ProgressWindowFrame.h"
#include "shell/SingleInstance.h"
#include "shell/StartSwitches.h"
#include "shell/SystemBrowser.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLockFile>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUuid>

#include <unistd.h>

// These two types appear as table columns, which addColumn and QFETCH handle through Qt's meta
// types.
Q_DECLARE_METATYPE(StartSwitches::Action)
Q_DECLARE_METATYPE(std::optional<SystemBrowser::Command>)

namespace {
// Leaves out hidden windows, so an old window that awaits deletion is not counted next to its
// replacement.
template <typename T> QList<T *> visibleTopLevels() {
    QList<T *> found;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *typed = qobject_cast<T *>(widget); typed && typed->isVisible())
            found << typed;
    return found;
}

// Counts hidden windows as well, which makes it the check for windows that were hidden but not yet
// destroyed.
template <typename T> int existingTopLevels() {
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qobject_cast<T *>(widget))
            ++count;
    return count;
}

// Finds the bar by its object name, and gives null if the frame has no such child.
QProgressBar *barOf(ProgressWindowFrame *frame) {
    return frame->findChild<QProgressBar *>(QStringLiteral("Bar"));
}

QLabel *textOf(ProgressWindowFrame *frame) {
    return frame->findChild<QLabel *>(QStringLiteral("Text"));
}

// Runs a nested event loop for a moment, as a modal message box does.
void runNestedLoop() {
    QEventLoop loop;
    // 30 ms is six times the 5 ms tick interval of the tests that call this, long enough for a
    // stray tick to show up.
    QTimer::singleShot(30, &loop, &QEventLoop::quit);
    loop.exec();
}

// Creates the missing folders on the way, so "applications/kde/konq.desktop" needs no preparation.
// If the file can't be opened the test is marked as failed, but QVERIFY2 leaves just this function
// and the caller runs on.
void writeFile(const QString &path, const QByteArray &content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(content);
}

// The process number of a program that has ended.
qint64 deadProcessId() {
    QProcess process;
    qint64 pid = 0;
    // The number is picked up while the program runs, because processId() is 0 once it has ended.
    // The connection therefore has to be made before start(). If the program can't be started the
    // result stays 0, which staleLockTakenOver_data checks for.
    QObject::connect(&process, &QProcess::started, [&] { pid = process.processId(); });
    process.start(QStringLiteral("true"), {});
    process.waitForFinished();
    return pid;
}

// What answerNextBox read from a box. The defaults for icon, buttons and modality match no row of
// messageBoxes_data, and hasParent starts as the opposite of what the warning row wants, so a
// record that was not filled fails the test.
struct BoxSeen {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QMessageBox::StandardButton> buttons;
    Qt::WindowModality modality = Qt::NonModal;
    bool hasParent = true;
    QRect geometry;
};

// Waits for the modal message box, records what it shows and presses the given button.
void answerNextBox(BoxSeen &seen, QMessageBox::StandardButton press) {
    // This function returns at once; the timer does its work later, inside the event loop of the
    // box. It must be called before the box opens, since that call blocks, and the record passed
    // in must live until the box is answered.
    auto *poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, &seen, press] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Nothing is there yet, or it is not on screen: try again in 5 ms.
        if (!box || !box->isVisible())
            return;
        // Stopped before the click, so that the same timer can't answer a second box. It is
        // deleted later because this code runs inside its own signal.
        poll->stop();
        poll->deleteLater();
        seen.caption = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        for (QAbstractButton *button : box->buttons())
            seen.buttons << box->standardButton(button);
        seen.modality = box->windowModality();
        seen.hasParent = box->parentWidget() != nullptr;
        seen.geometry = box->geometry();
        // Comes last because the click closes the box and lets the blocked call return. The button
        // asked for must be one the box has, as button() gives null otherwise.
        box->button(press)->click();
    });
    poll->start();
}
} // namespace

// Qt Test runs the private slots in the order declared here, except for initTestCase, which runs
// once before them, and cleanup, which runs after each test and each row. A slot ending in _data
// fills the table for the slot of the same name without that ending.
class TestShell : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Progress window
    void progressWindowLayout();
    void progressWindowShowWhileShownStartsAgain();
    void progressWindowTicks();
    void progressWindowHandlerEndsShowing_data();
    void progressWindowHandlerEndsShowing();
    void progressWindowHiddenFromInsideTick();
    void progressWindowReshownFromNestedLoop();
    void progressWindowRefusesClose();

    // Desktop alert
    void alertLayout();
    void alertClicks_data();
    void alertClicks();
    void alertSecondShowReplacesFirst();
    void alertRunsItsCourse();
    void alertHeldWhilePointedAt();
    void alertCloseButton();

    // Message boxes
    void messageBoxes_data();
    void messageBoxes();
    void informationBoxCentredOverMainWindow();

    // About box
    void aboutVersionLine_data();
    void aboutVersionLine();
    void aboutBoxTexts();
    void aboutBoxButtons();
    void aboutMemoryLine_data();
    void aboutMemoryLine();
    void aboutProcessorLine_data();
    void aboutProcessorLine();

    // Browser
    void browserScheme_data();
    void browserScheme();
    void browserHandlerCommand_data();
    void browserHandlerCommand();
    void browserOpenAddress_data();
    void browserOpenAddress();

    // Single instance
    void secondInstanceSignalsFirst();
    void staleLockTakenOver_data();
    void staleLockTakenOver();
    void livingHolderKeepsLock();

    // Start switches
    void startSwitches_data();
    void startSwitches();
    void startSwitchTexts();

    void initTestCase();
    void cleanup();

private:
    // A member, so the folder outlives the single tests and is removed along with the test object.
    QTemporaryDir m_runtimeDir;
};

void TestShell::initTestCase() {
    // The lock files and sockets of the single-instance tests go into a private runtime folder.
    QVERIFY(m_runtimeDir.isValid());
    // Set before any SingleInstance exists, because the lock path is derived from it;
    // secondInstanceSignalsFirst checks that the lock file really lies in this folder.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtimeDir.path()));
    useDesignedFont();
}

// Runs once the test's own objects are gone. A window left behind is reported with the test that
// left it instead of upsetting the counts of a later one.
void TestShell::cleanup() {
    // Windows destroyed with deleteLater must be gone before the next test looks.
    QTRY_COMPARE(existingTopLevels<ProgressWindowFrame>(), 0);
    QTRY_COMPARE(existingTopLevels<DesktopAlertWindow>(), 0);
}

// ---- Progress window ----

void TestShell::progressWindowLayout() {
    QWidget mainWindow;
    mainWindow.setGeometry(301, 261, 600, 400); // never shown: hidden in the tray

    ProgressWindow progress(&mainWindow);
    progress.setText(QStringLiteral("Logging into Vantiro..."));
    progress.show();

    ProgressWindowFrame *frame = progress.window();
    QVERIFY(frame);
    QVERIFY(frame->isVisible());
    QCOMPARE(frame->windowTitle(), QStringLiteral("Vantiro Viewer"));
    // The numbers belong together: 16 + 284 + 16 = 316 across, and the bar's top at 33 plus its
    // height of 16 plus 16 below gives 65. Changing the bar or a margin means changing the window
    // size too.
    QCOMPARE(frame->size(), QSize(316, 65));
    QCOMPARE(textOf(frame)->text(), QStringLiteral("Logging into Vantiro..."));
    QCOMPARE(textOf(frame)->pos(), QPoint(16, 12));
    QCOMPARE(barOf(frame)->geometry(), QRect(16, 33, 284, 16));
    QCOMPARE(barOf(frame)->minimum(), 0);
    QCOMPARE(barOf(frame)->maximum(), 100);
    QVERIFY(!frame->findChild<QPushButton *>()); // no Cancel button

    const Qt::WindowFlags flags = frame->windowFlags();
    // The mask cuts off the hint bits, so this compares the window type alone.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
    QCOMPARE(frame->windowModality(), Qt::NonModal);
    QVERIFY(frame->testAttribute(Qt::WA_ShowWithoutActivating));

    // Centred over the hidden main window, give or take the window frame.
    const QPoint offset = frame->frameGeometry().center() - mainWindow.frameGeometry().center();
    // The distance is |dx| + |dy|, so 2 pixels off both ways still passes.
    QVERIFY2(offset.manhattanLength() <= 4, "centred over the hidden main window");

    // Position and text take effect at once while shown.
    progress.setPosition(42);
    progress.setText(QStringLiteral("Logging out..."));
    QCOMPARE(barOf(frame)->value(), 42);
    QCOMPARE(textOf(frame)->text(), QStringLiteral("Logging out..."));
}

// A second show() while the window is up does not reuse it: a new frame takes over, the show
// handler runs again and sets the position from 56 back to 0, and the old frame is destroyed a
// little later.
void TestShell::progressWindowShowWhileShownStartsAgain() {
    ProgressWindow progress(nullptr);
    progress.setOnShow([&] { progress.setPosition(0); }); // as the main window's handler does
    progress.show();
    // A QPointer turns null when the frame is destroyed, which is how the wait further down
    // notices it.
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
    // The old frame must not stay on screen beside the new one.
    QCOMPARE(visibleTopLevels<ProgressWindowFrame>().size(), 1);
}

void TestShell::progressWindowTicks() {
    ProgressWindow progress(nullptr);
    progress.setInterval(5);
    int calls = 0;
    progress.setOnProgress([&](bool &continueShowing) {
        // The flag comes in as true, and a handler that leaves it alone keeps the window showing.
        QVERIFY(continueShowing);
        ++calls;
        progress.setPosition(progress.position() + 2);
    });

    // No call before the first interval has passed.
    progress.show();
    // show() itself does not tick; the first call needs the event loop, which has not run yet.
    QCOMPARE(calls, 0);
    QTRY_VERIFY(calls >= 3);
    QVERIFY(progress.isShown());
    // The position may run past the bar's end: at 102 the bar shows its maximum of 100.
    QCOMPARE(barOf(progress.window())->value(), qMin(progress.position(), 100));

    progress.hide();
    QVERIFY(!progress.isShown());
    // After hide() the accessor gives null at once, even if the frame's destruction is still to
    // come.
    QVERIFY(!progress.window());
    QCOMPARE(visibleTopLevels<ProgressWindowFrame>().size(), 0);
}

// Two separate ways to end the showing from inside the handler. The first row clears the flag and
// leaves the interval at 5; the second keeps the flag true and sets the interval to 0.
void TestShell::progressWindowHandlerEndsShowing_data() {
    QTest::addColumn<bool>("stop");
    QTest::addColumn<int>("interval");
    QTest::newRow("handler says stop") << true << 5;
    QTest::newRow("handler sets interval 0") << false << 0;
}

void TestShell::progressWindowHandlerEndsShowing() {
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
    // Exactly one call: the window must not tick again after the handler has ended the showing.
    QCOMPARE(calls, 1);
    QCOMPARE(visibleTopLevels<ProgressWindowFrame>().size(), 0);
}

// The handler hides the very window whose tick is calling it and then runs an event loop. The
// frame must vanish at once but stay alive until the handler returns, since the code that made the
// call is still on the stack.
void TestShell::progressWindowHiddenFromInsideTick() {
    ProgressWindow progress(nullptr);
    progress.setInterval(5);
    int calls = 0;
    QPointer<ProgressWindowFrame> old;
    bool aliveAfterNestedLoop = false;
    progress.setOnProgress([&](bool &) {
        ++calls;
        // Taken before hide(), after which window() gives null.
        old = progress.window();
        // The watchdog's failure path: hide the window, then show a modal box.
        progress.hide();
        runNestedLoop();
        // Only noted here and checked outside, because a failed check inside the lambda would
        // leave the lambda and not the test.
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

// Goes one step further than the test above: while the first tick is still running, the window is
// hidden and shown again. The return of that old call must neither end the new showing nor stop
// its ticks.
void TestShell::progressWindowReshownFromNestedLoop() {
    ProgressWindow progress(nullptr);
    progress.setInterval(5);
    progress.setText(QStringLiteral("Downloading General Summary report..."));
    int calls = 0;
    QPointer<ProgressWindowFrame> first;
    bool firstKeptUntilReturn = false;
    progress.setOnProgress([&](bool &) {
        // Only the first call plays the scene; later ones come from the new window and are just
        // counted.
        if (++calls > 1)
            return;
        first = progress.window();
        // A modal box runs; meanwhile a response hides the window and a new request shows it.
        QTimer::singleShot(0, [&] {
            // Runs from the nested loop below, so the first call to the handler has not returned
            // yet.
            progress.hide();
            progress.setText(QStringLiteral("Logging out..."));
            progress.show();
        });
        runNestedLoop();
        firstKeptUntilReturn = !first.isNull() && !first->isVisible();
    });
    progress.show();
    // The first call belongs to the old window, so a count of 3 means at least two ticks of the
    // new one.
    QTRY_VERIFY(calls >= 3); // the new window ticks on
    QVERIFY2(firstKeptUntilReturn, "the old window lives, hidden, until the call returns");
    QVERIFY(progress.isShown());
    QTRY_VERIFY(first.isNull());
    QCOMPARE(visibleTopLevels<ProgressWindowFrame>().size(), 1);
    // The text was set between hide() and show(), so it must have been kept for the next frame.
    QCOMPARE(textOf(progress.window())->text(), QStringLiteral("Logging out..."));
}

void TestShell::progressWindowRefusesClose() {
    ProgressWindow progress(nullptr);
    progress.show();
    ProgressWindowFrame *frame = progress.window();
    // The window manager's close (Alt+F4, a close request) arrives as a close event.
    QVERIFY(!frame->close());
    QVERIFY(frame->isVisible());
    QVERIFY(progress.isShown());
}

// ---- Desktop alert ----

void TestShell::alertLayout() {
    // The function passed in tells the alert where the mouse pointer is. This point lies far off
    // the screen, so the alert does not take itself as pointed at and runs its course undisturbed.
    DesktopAlert alert([] { return QPoint(-1000, -1000); });
    alert.setMessageText(QStringLiteral("The General Summary report has been updated."));
    alert.show();
    DesktopAlertWindow *window = alert.window();
    QVERIFY(window && window->isVisible());

    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(window->frameGeometry().size(), QSize(250, 100));
    // Bottom right of the available area, not of the whole screen, so a panel there stays
    // uncovered.
    QCOMPARE(window->frameGeometry().bottomRight(), work.bottomRight());

    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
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
    alert.setMessageText(QStringLiteral("\n\rReport complete.\n\r\n\r12/14/05"));
    // The label shows the text without the carriage returns, so the "\n\r" pairs become single
    // line breaks, while messageText() still gives back what was set.
    QCOMPARE(message->text(), QStringLiteral("\nReport complete.\n\n12/14/05"));
    QCOMPARE(alert.messageText(), QStringLiteral("\n\rReport complete.\n\r\n\r12/14/05"));

    // The body, the strip and the frame as drawn.
    const QImage image = window->grab().toImage();
    // One point in the strip along the top, then one on the left edge, where the grey frame is
    // drawn.
    QCOMPARE(image.pixelColor(125, 3), QColor(0, 48, 148));
    QCOMPARE(image.pixelColor(0, 50), QColor(128, 128, 128));
    // Both points lie at x 4, left of the picture that starts at 8, and at the two ends of the
    // body; y 98 is the last row above the frame line.
    const QColor top = image.pixelColor(4, 9);
    const QColor bottom = image.pixelColor(4, 98);
    // The body is shaded from one colour to the other, so the ends are compared with a tolerance
    // of 2.
    QVERIFY2(qAbs(top.red() - 214) <= 2 && qAbs(top.blue() - 245) <= 2, "pale blue at the top");
    QVERIFY2(qAbs(bottom.red() - 230) <= 2 && qAbs(bottom.blue() - 249) <= 2,
             "lighter blue at the bottom");

    // It starts transparent and fades in.
    QCOMPARE(alert.phase(), DesktopAlert::Phase::FadingIn);
    QVERIFY(window->windowOpacity() < 0.5);
    // From here the event loop runs and the fade can go on; the opacity is exact once the phase is
    // Shown.
    QTRY_COMPARE(alert.phase(), DesktopAlert::Phase::Shown);
    QCOMPARE(window->windowOpacity(), 1.0);
}

// Just the message label reports a click; the header and the picture swallow it.
void TestShell::alertClicks_data() {
    QTest::addColumn<QString>("part");
    QTest::addColumn<int>("clicks");
    QTest::newRow("message") << QStringLiteral("Message") << 1;
    QTest::newRow("header") << QStringLiteral("Header") << 0;
    QTest::newRow("picture") << QStringLiteral("Picture") << 0;
}

void TestShell::alertClicks() {
    QFETCH(QString, part);
    QFETCH(int, clicks);
    DesktopAlert alert([] { return QPoint(-1000, -1000); });
    alert.setMessageText(QStringLiteral("New data"));
    QSignalSpy clicked(&alert, &DesktopAlert::messageClicked);
    alert.show();
    // The row's part is the label's object name.
    auto *target = alert.window()->findChild<QLabel *>(part);
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(clicked.size(), clicks);
    // No click on a label closes the alert, not even one on the message.
    QVERIFY(alert.isShown());
}

void TestShell::alertSecondShowReplacesFirst() {
    DesktopAlert alert([] { return QPoint(-1000, -1000); });
    alert.setMessageText(QStringLiteral("first"));
    alert.show();
    QPointer<DesktopAlertWindow> first = alert.window();
    // The first alert has to be fully shown before it is replaced; otherwise FadingIn below could
    // still be its own phase and would prove nothing.
    QTRY_COMPARE(alert.phase(), DesktopAlert::Phase::Shown);

    alert.setMessageText(QStringLiteral("second"));
    alert.show();
    QVERIFY(alert.window() != first);
    QCOMPARE(alert.phase(), DesktopAlert::Phase::FadingIn);
    QTRY_VERIFY(first.isNull());
    const QList<DesktopAlertWindow *> shown = visibleTopLevels<DesktopAlertWindow>();
    QCOMPARE(shown.size(), 1);
    // Read from the window left on screen, which shows that the new text went to the new window.
    QCOMPARE(shown.first()->messageText(), QStringLiteral("second"));
}

// With nobody pointing at it, the alert goes from its 20 ms of showing through the fade to Closed.
// isShown() is false from then on, and the window object follows later.
void TestShell::alertRunsItsCourse() {
    DesktopAlert alert([] { return QPoint(-1000, -1000); });
    alert.setDisplayDuration(20);
    alert.show();
    QPointer<DesktopAlertWindow> window = alert.window();
    QTRY_COMPARE(alert.phase(), DesktopAlert::Phase::FadingOut);
    QTRY_COMPARE(alert.phase(), DesktopAlert::Phase::Closed);
    QVERIFY(!alert.isShown());
    QTRY_VERIFY(window.isNull());
}

void TestShell::alertHeldWhilePointedAt() {
    bool pointing = true;
    DesktopAlert held([&] {
        const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
        // 100 pixels left of and 50 above the corner, which is inside the 250 x 100 alert placed
        // there. The lambda reads the flag anew on each call, so the test can move the pointer
        // away midway.
        return pointing ? work.bottomRight() - QPoint(100, 50) : QPoint(-1000, -1000);
    });
    held.setDisplayDuration(20);
    held.show();
    // The 20 ms are over, but the alert waits at full opacity instead of fading while the pointer
    // is on it.
    QTRY_COMPARE(held.phase(), DesktopAlert::Phase::Held);
    QCOMPARE(held.window()->windowOpacity(), 1.0);
    QVERIFY(held.window()->isVisible());

    pointing = false;
    QTRY_COMPARE(held.phase(), DesktopAlert::Phase::FadingOut);
    QTRY_COMPARE(held.phase(), DesktopAlert::Phase::Closed);
}

// The button closes without a fade: the phase is Closed and the window hidden as soon as the click
// returns, with no event loop in between. Only the destruction is deferred.
void TestShell::alertCloseButton() {
    DesktopAlert alert([] { return QPoint(-1000, -1000); });
    alert.show();
    QPointer<DesktopAlertWindow> window = alert.window();
    QTest::mouseClick(window->closeButton(), Qt::LeftButton);
    QCOMPARE(alert.phase(), DesktopAlert::Phase::Closed);
    QVERIFY(!window->isVisible());
    QTRY_VERIFY(window.isNull());
}

// ---- Message boxes ----

void TestShell::messageBoxes_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QMessageBox::StandardButton>("press");
    QTest::addColumn<QString>("caption");
    // The icon is kept as a plain int, so this enum needs no meta type of its own.
    QTest::addColumn<int>("icon");
    QTest::addColumn<QList<QMessageBox::StandardButton>>("buttons");
    // Only a question gives an answer; for the other kinds this is simply the starting value of
    // the result.
    QTest::addColumn<bool>("answer");

    const QList<QMessageBox::StandardButton> ok{QMessageBox::Ok};
    const QList<QMessageBox::StandardButton> yesNo{QMessageBox::Yes, QMessageBox::No};
    QTest::newRow("warning") << "warning" << QMessageBox::Ok << "Warning"
                             << int(QMessageBox::Warning) << ok << false;
    QTest::newRow("information") << "information" << QMessageBox::Ok << "Vantiro Viewer"
                                 << int(QMessageBox::Information) << ok << false;
    QTest::newRow("error") << "error" << QMessageBox::Ok << "Vantiro Viewer"
                           << int(QMessageBox::Critical) << ok << false;
    QTest::newRow("question yes") << "question" << QMessageBox::Yes << "Vantiro Viewer"
                                  << int(QMessageBox::Question) << yesNo << true;
    // A second caption shows that a question uses the one it is given, whereas the other kinds
    // bring their own.
    QTest::newRow("question no") << "question" << QMessageBox::No << "Update"
                                 << int(QMessageBox::Question) << yesNo << false;
}

void TestShell::messageBoxes() {
    QFETCH(QString, kind);
    QFETCH(QMessageBox::StandardButton, press);
    QFETCH(QString, caption);
    QFETCH(int, icon);
    QFETCH(QList<QMessageBox::StandardButton>, buttons);
    QFETCH(bool, answer);

    QWidget mainWindow;
    mainWindow.setGeometry(301, 261, 600, 400);
    mainWindow.show();
    MessageBoxDialogs dialogs(&mainWindow);
    const QString text = QStringLiteral("Unable to write to /tmp/<x>/vantiro.ini");

    BoxSeen seen;
    // Must stand before the dialog call, which does not return until a button is pressed.
    answerNextBox(seen, press);
    bool result = false;
    if (kind == QLatin1String("warning"))
        dialogs.warning(text);
    else if (kind == QLatin1String("information"))
        dialogs.information(text);
    else if (kind == QLatin1String("error"))
        dialogs.error(text);
    else
        result = dialogs.question(caption, text);

    QCOMPARE(seen.caption, caption);
    QCOMPARE(seen.text, text);
    QCOMPARE(int(seen.icon), icon);
    // The order of the buttons in a box depends on the platform's layout, so both lists are sorted
    // and just the set is compared.
    std::sort(seen.buttons.begin(), seen.buttons.end());
    std::sort(buttons.begin(), buttons.end());
    QCOMPARE(seen.buttons, buttons);
    QCOMPARE(seen.modality, Qt::ApplicationModal);
    QCOMPARE(result, answer);
    if (kind == QLatin1String("warning"))
        QVERIFY2(!seen.hasParent, "the warning box has no owner window");
}

void TestShell::informationBoxCentredOverMainWindow() {
    QWidget mainWindow;
    // Never shown here, so the box has to centre itself on the geometry that was set, as the
    // progress window does.
    mainWindow.setGeometry(40, 30, 600, 400);
    MessageBoxDialogs dialogs(nullptr); // built before the main window, as the program does
    dialogs.setMainWindow(&mainWindow);
    BoxSeen seen;
    answerNextBox(seen, QMessageBox::Ok);
    dialogs.information(QStringLiteral("Preferences Saved."));
    QCOMPARE(seen.text, QStringLiteral("Preferences Saved."));
    // Compares the box without its frame to the main window with its frame, hence the few pixels
    // of slack.
    const QPoint offset = seen.geometry.center() - mainWindow.frameGeometry().center();
    QVERIFY2(offset.manhattanLength() <= 4,
             qPrintable(QStringLiteral("box centre off by %1,%2").arg(offset.x()).arg(offset.y())));
}

// ---- About box ----

void TestShell::aboutVersionLine_data() {
    QTest::addColumn<QList<int>>("version");
    QTest::addColumn<QString>("line");
    // The first two numbers make the version, the last two the build. They are printed as they
    // are, without padding: 0, 7 becomes "0.7".
    QTest::newRow("0.1.1.301") << QList<int>{0, 1, 1, 301} << "Version 0.1 (Build 1.301)";
    QTest::newRow("2.10.0.7") << QList<int>{2, 10, 0, 7} << "Version 2.10 (Build 0.7)";
}

void TestShell::aboutVersionLine() {
    QFETCH(QList<int>, version);
    QFETCH(QString, line);
    QCOMPARE(AboutBox::versionLine(version[0], version[1], version[2], version[3]), line);
}

void TestShell::aboutBoxTexts() {
    // Not shown in this test, so the texts have to be in place once the constructor is done.
    AboutBox box;
    QCOMPARE(box.windowTitle(), QStringLiteral("About Vantiro Viewer"));
    auto *appName = box.findChild<QLabel *>(QStringLiteral("AppName"));
    QCOMPARE(appName->text(), QStringLiteral("Vantiro Viewer"));
    QCOMPARE(appName->font().pointSize(), 16);

    // Needs a version of at least four parts with dots between them, as parts[3] is read below.
    const QStringList parts = QStringLiteral(VANTIRO_PROJECT_VERSION).split(QLatin1Char('.'));
    QCOMPARE(
        box.findChild<QLabel *>(QStringLiteral("VersionLine"))->text(),
        QStringLiteral("Version %1.%2 (Build %3.%4)").arg(parts[0], parts[1], parts[2], parts[3]));

    QCOMPARE(box.findChild<QLabel *>(QStringLiteral("Description"))->text(),
             QStringLiteral("The Vantiro Viewer allows you to view your General Summary report "
                            "from a simple interface.  More reports and features will be added in "
                            "future releases.\n\nIt is still in development, so please let us "
                            "know of any bugs or if you have suggestions. \n"));
    QVERIFY(box.findChild<QLabel *>(QStringLiteral("Notice"))->text().contains(u"Vantiro"));
    QVERIFY(!box.findChild<QLabel *>(QStringLiteral("Icon"))->pixmap().isNull());
    const QString system = box.findChild<QLabel *>(QStringLiteral("SystemInfo"))->text();
    QVERIFY2(system.contains(u"Available memory: ") && system.contains(u"Processors: "),
             qPrintable(system));
}

void TestShell::aboutBoxButtons() {
    AboutBox box;
    QSignalSpy company(&box, &AboutBox::companyInfoClicked);
    box.show();
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY((box.frameGeometry().center() - work.center()).manhattanLength() <= 2);

    auto *companyButton = box.findChild<QPushButton *>(QStringLiteral("CompanyInfoButton"));
    QCOMPARE(companyButton->text(), QStringLiteral("Company Info"));
    QTest::mouseClick(companyButton, Qt::LeftButton);
    // The button only sends the signal; the box stays open, and whoever listens decides what
    // happens.
    QCOMPARE(company.size(), 1);
    QVERIFY(box.isVisible());

    auto *ok = box.findChild<QPushButton *>(QStringLiteral("OkButton"));
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(!box.isVisible());
    // The result can still be read after the box has closed.
    QCOMPARE(box.result(), int(QDialog::Accepted));
}

void TestShell::aboutMemoryLine_data() {
    QTest::addColumn<QByteArray>("meminfo");
    QTest::addColumn<QString>("line");
    // Reads the MemAvailable figure, not the total or the free one: 23977860 / 1024 = 23415.9, cut
    // to 23415. MemTotal would give 24105 and MemFree 23144.
    QTest::newRow("linux") << QByteArray(
                                  "MemTotal:       24683536 kB\nMemFree:        23699904 kB\n"
                                  "MemAvailable:   23977860 kB\nBuffers: 5316 kB\n")
                           << "Available memory: 23415 MB";
    // A total alone is not used as a substitute; the line stays empty.
    QTest::newRow("no figure") << QByteArray("MemTotal: 1024 kB\n") << QString();
    QTest::newRow("unreadable") << QByteArray() << QString();
}

void TestShell::aboutMemoryLine() {
    QFETCH(QByteArray, meminfo);
    QFETCH(QString, line);
    QCOMPARE(AboutBox::memoryLine(meminfo), line);
}

void TestShell::aboutProcessorLine_data() {
    QTest::addColumn<QByteArray>("cpuinfo");
    QTest::addColumn<QString>("line");
    // Two "processor" lines give the count, the name comes from "model name", and the doubled
    // blank inside it is reduced to one.
    QTest::newRow("x86") << QByteArray("processor\t: 0\nmodel name\t: Intel(R) Xeon(R)  Processor\n"
                                       "\nprocessor\t: 1\nmodel name\t: Intel(R) Xeon(R)  "
                                       "Processor\n")
                         << "Processors: 2 x Intel(R) Xeon(R) Processor";
    // The count still comes from the text, 1 and not the 4 passed in; just the missing name is
    // replaced by the architecture.
    QTest::newRow("no model") << QByteArray("processor\t: 0\nBogoMIPS\t: 50.00\n")
                              << "Processors: 1 x arm64";
    // With no text at all, both the count and the name are the ones passed in.
    QTest::newRow("nothing") << QByteArray() << "Processors: 4 x arm64";
}

void TestShell::aboutProcessorLine() {
    QFETCH(QByteArray, cpuinfo);
    QFETCH(QString, line);
    // The 4 and "arm64" are the fallbacks, chosen to differ from what the filled rows contain so
    // that their use shows.
    QCOMPARE(AboutBox::processorLine(cpuinfo, 4, QStringLiteral("arm64")), line);
}

// ---- Browser ----

void TestShell::browserScheme_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("opened");
    QTest::newRow("bare host") << "forum.vantiro.com/"
                               << "http://forum.vantiro.com/";
    // Only a missing scheme is filled in; https must not be turned into http.
    QTest::newRow("https kept") << "https://www.vantiro.com/"
                                << "https://www.vantiro.com/";
    QTest::newRow("other scheme kept") << "ftp://files.example/"
                                       << "ftp://files.example/";
}

void TestShell::browserScheme() {
    QFETCH(QString, address);
    QFETCH(QString, opened);
    QCOMPARE(SystemBrowser::withScheme(address), opened);
}

// Each row writes one desktop file and asks for a handler by name, which may differ from the
// file's path. An empty optional is expected where the file is missing, has no Exec line or can't
// be split into words.
void TestShell::browserHandlerCommand_data() {
    using Command = SystemBrowser::Command;
    QTest::addColumn<QString>("relativePath"); // under <data dir>/applications
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("desktopFileName");
    QTest::addColumn<std::optional<Command>>("expected");

    const QString a = QStringLiteral("https://forum.vantiro.com/");
    QTest::newRow("url field code")
        << "firefox.desktop" << QByteArray("[Desktop Entry]\nName=Firefox\nExec=firefox %u\n")
        << "firefox.desktop" << std::optional(Command{"firefox", {a}});
    QTest::newRow("quoted program, own argument, url list")
        << "browser.desktop"
        << QByteArray("[Desktop Entry]\nExec=\"/opt/My Browser/browser\" --new-window %U\n")
        << "browser.desktop"
        << std::optional(Command{"/opt/My Browser/browser", {"--new-window", a}});
    QTest::newRow("no field code")
        << "plain.desktop" << QByteArray("[Desktop Entry]\nExec=/usr/bin/plainbrowser\n")
        << "plain.desktop" << std::optional(Command{"/usr/bin/plainbrowser", {a}});
    QTest::newRow("launcher keeps its arguments")
        << "org.mozilla.firefox.desktop"
        << QByteArray("[Desktop Entry]\nExec=/usr/bin/flatpak run --branch=stable "
                      "--command=firefox --file-forwarding org.mozilla.firefox @@u %u @@\n")
        << "org.mozilla.firefox.desktop"
        << std::optional(Command{"/usr/bin/flatpak",
                                 {"run", "--branch=stable", "--command=firefox",
                                  "--file-forwarding", "org.mozilla.firefox", "@@u", a, "@@"}});
    // The doubled percent sign is an escape and must be told apart from field codes:
    // "--zoom=100%%" stays an argument, as "--zoom=100%".
    QTest::newRow("other field codes dropped, %% kept")
        << "web.desktop"
        << QByteArray("[Desktop Entry]\nExec=web %i --zoom=100%% %f %k\nIcon=web\n")
        << "web.desktop" << std::optional(Command{"web", {"--zoom=100%", a}});
    QTest::newRow("actions are not the open command")
        << "actions.desktop"
        << QByteArray("[Desktop Action new-window]\nExec=other --new-window %u\n\n"
                      "[Desktop Entry]\nExec=browser %u\n\n"
                      "[Desktop Action private]\nExec=browser --private %u\n")
        << "actions.desktop" << std::optional(Command{"browser", {a}});
    // Two layers are undone in turn: first the value's \s becomes a blank, then the quotes keep
    // that blank within the program's path.
    QTest::newRow("escaped blank in the value")
        << "esc.desktop" << QByteArray("[Desktop Entry]\nExec=\"/opt/a\\sb/run\" %u\n")
        << "esc.desktop" << std::optional(Command{"/opt/a b/run", {a}});
    QTest::newRow("desktop file in a sub-folder")
        << "kde/konq.desktop" << QByteArray("[Desktop Entry]\nExec=konqueror %u\n")
        << "kde-konq.desktop" << std::optional(Command{"konqueror", {a}});
    QTest::newRow("no such desktop file")
        << "firefox.desktop" << QByteArray("[Desktop Entry]\nExec=firefox %u\n")
        << "chromium.desktop" << std::optional<Command>();
    QTest::newRow("no Exec line") << "noexec.desktop" << QByteArray("[Desktop Entry]\nName=x\n")
                                  << "noexec.desktop" << std::optional<Command>();
    QTest::newRow("broken quoting")
        << "broken.desktop" << QByteArray("[Desktop Entry]\nExec=\"/opt/browser %u\n")
        << "broken.desktop" << std::optional<Command>();
}

void TestShell::browserHandlerCommand() {
    QFETCH(QString, relativePath);
    QFETCH(QByteArray, content);
    QFETCH(QString, desktopFileName);
    using Command = SystemBrowser::Command;
    QFETCH(std::optional<Command>, expected);

    QTemporaryDir empty;
    QTemporaryDir data;
    // The file goes into the second folder of the list, so the search can't stop at the first.
    writeFile(data.filePath(QStringLiteral("applications/") + relativePath), content);
    const std::optional<Command> command = SystemBrowser::handlerCommand(
        {empty.path(), data.path()}, desktopFileName, QStringLiteral("https://forum.vantiro.com/"));
    QCOMPARE(command.has_value(), expected.has_value());
    // For rows without a command the line above has already said everything.
    if (expected) {
        QCOMPARE(command->program, expected->program);
        QCOMPARE(command->arguments, expected->arguments);
    }
}

void TestShell::browserOpenAddress_data() {
    QTest::addColumn<QString>("handler");
    QTest::addColumn<bool>("newWindow");
    QTest::addColumn<QString>("started"); // program and arguments, or ""
    QTest::addColumn<QString>("openedUrl");

    QTest::newRow("new window, registered handler")
        << "mybrowser.desktop" << true << "mybrowser|--new|http://www.vantiro.com/"
        << "";
    QTest::newRow("new window, no registered handler") << "" << true << ""
                                                       << "http://www.vantiro.com/";
    QTest::newRow("new window, handler file missing") << "gone.desktop" << true << ""
                                                      << "http://www.vantiro.com/";
    // A registered handler is there, yet it is not started, because only a wish for a new window
    // leads to it.
    QTest::newRow("no new window asked") << "mybrowser.desktop" << false << ""
                                         << "http://www.vantiro.com/";
}

void TestShell::browserOpenAddress() {
    QFETCH(QString, handler);
    QFETCH(bool, newWindow);
    QFETCH(QString, started);
    QFETCH(QString, openedUrl);

    QTemporaryDir data;
    writeFile(data.filePath(QStringLiteral("applications/mybrowser.desktop")),
              "[Desktop Entry]\nType=Application\nExec=mybrowser --new %U\n");
    QStringList starts;
    QStringList opens;
    SystemBrowser::Environment environment;
    environment.defaultHtmlHandler = [&] { return handler; };
    environment.dataDirs = [&] { return QStringList{data.path()}; };
    environment.startProgram = [&](const QString &program, const QStringList &arguments) {
        // Joined into one string so that a start can be compared with a single table cell.
        starts << (QStringList{program} + arguments).join(QLatin1Char('|'));
        return true;
    };
    environment.openUrl = [&](const QUrl &url) {
        opens << url.toString();
        return true;
    };
    SystemBrowser browser(environment);
    browser.openAddress(QStringLiteral("www.vantiro.com/"), newWindow);
    QTRY_VERIFY(browser.isIdle()); // the registered program is looked up on a worker thread

    // Both lists are compared in full: the address must go out one way, once, and not the other.
    QCOMPARE(starts, started.isEmpty() ? QStringList() : QStringList{started});
    QCOMPARE(opens, openedUrl.isEmpty() ? QStringList() : QStringList{openedUrl});
}

// ---- Single instance ----

namespace {
QString uniqueBaseName() {
    // A new id for each call keeps the tests from meeting each other's locks. The blanks are
    // wanted, since secondInstanceSignalsFirst checks that none of them reaches the lock file's
    // path.
    return QStringLiteral("Vantiro Viewer test ") + QUuid::createUuid().toString(QUuid::Id128);
}
} // namespace

void TestShell::secondInstanceSignalsFirst() {
    const QString name = uniqueBaseName();
    // Declared outside the inner block because the path is needed after both copies in it have
    // been destroyed.
    QString lockPath;
    {
        SingleInstance first(name);
        lockPath = first.lockFilePath();
        QVERIFY(!lockPath.contains(u' '));
        QCOMPARE(QFileInfo(lockPath).absolutePath(), m_runtimeDir.path());
        QVERIFY(first.tryToRun());
        QVERIFY(QFile::exists(lockPath));
        // Listens before the second copy starts, so the signal can't be missed.
        QSignalSpy activated(&first, &SingleInstance::activationRequested);

        SingleInstance second(name);
        QCOMPARE(second.lockFilePath(), lockPath);
        QVERIFY(!second.tryToRun());
        // The message travels through a socket, so the event loop has to run before it arrives;
        // wait() gives false if nothing comes in time.
        QVERIFY(activated.wait());
        QCOMPARE(activated.size(), 1);
    }
    // The first copy has ended: the next one runs.
    QVERIFY(!QFile::exists(lockPath));
    // The same name again: the lock was given up by the destructor, not by a time limit.
    SingleInstance next(name);
    QVERIFY(next.tryToRun());
}

void TestShell::staleLockTakenOver_data() {
    QTest::addColumn<qint64>("pid");
    QTest::addColumn<bool>("leftoverSocket");
    const qint64 dead = deadProcessId();
    // Without a real number of an ended program the rows below would prove nothing.
    QVERIFY(dead > 0);
    QTest::newRow("holder gone") << dead << false;
    QTest::newRow("holder gone, socket file left") << dead << true;
    // The number now belongs to another program (init), which neither answers nor holds it.
    QTest::newRow("number reused by another program") << qint64(1) << true;
}

void TestShell::staleLockTakenOver() {
    QFETCH(qint64, pid);
    QFETCH(bool, leftoverSocket);
    const QString name = uniqueBaseName();
    // Built first but not yet run, because it knows the paths at which the leftovers must be
    // placed.
    SingleInstance first(name);
    // Laid out as QLockFile reads it: process number, program name, host name, one to a line. The
    // host has to be this machine's, since a process number can't be checked for another one.
    writeFile(first.lockFilePath(), QByteArray::number(pid) + "\nvantiro-viewer\n" +
                                        QSysInfo::machineHostName().toUtf8() + "\n");
    if (leftoverSocket)
        writeFile(first.serverName(), "left behind");

    QVERIFY(first.tryToRun());
    QSignalSpy activated(&first, &SingleInstance::activationRequested);
    // A lock object of the test's own, used just to read who holds the file; it doesn't try to
    // lock.
    QLockFile lock(first.lockFilePath());
    qint64 holder = 0;
    QString host, app;
    QVERIFY(lock.getLockInfo(&holder, &host, &app));
    QCOMPARE(holder, qint64(getpid()));

    // The copy that took over is found by the next one.
    SingleInstance second(name);
    // Proves more than the lock: the first copy must also be listening, even where a leftover file
    // stood at its socket's path.
    QVERIFY(!second.tryToRun());
    QVERIFY(activated.wait());
}

void TestShell::livingHolderKeepsLock() {
    // A living copy that holds the lock but does not answer (hung before listening) is not
    // pushed aside: the later copy still ends.
    const QString name = uniqueBaseName();
    // Tells where the lock file is and is never run.
    SingleInstance probe(name);
    QLockFile holder(probe.lockFilePath());
    // Takes the lock directly, without any server behind it, which looks to a later copy like a
    // holder that doesn't answer. The 0 means no waiting.
    QVERIFY(holder.tryLock(0));

    SingleInstance later(name);
    QVERIFY(!later.tryToRun());
    QVERIFY(holder.isLocked());
    qint64 pid = 0;
    QString host, app;
    // The file still names this process, so the refused copy neither removed nor rewrote it.
    QVERIFY(holder.getLockInfo(&pid, &host, &app));
    QCOMPARE(pid, qint64(getpid()));
    QVERIFY(QFile::exists(probe.lockFilePath()));
}

// ---- Start switches ----

void TestShell::startSwitches_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<StartSwitches::Action>("action");
    QTest::addColumn<bool>("hidden");
    using A = StartSwitches::Action;
    QTest::newRow("none") << QStringList{} << A::Run << false;
    // Both spellings, with a slash or two dashes, ask for a hidden start, and capitals make no
    // difference in the slash forms.
    QTest::newRow("/autorun") << QStringList{"/autorun"} << A::Run << true;
    QTest::newRow("/AutoRun") << QStringList{"/AutoRun"} << A::Run << true;
    QTest::newRow("/minimized") << QStringList{"/minimized"} << A::Run << true;
    QTest::newRow("/MINIMIZED") << QStringList{"/MINIMIZED"} << A::Run << true;
    QTest::newRow("--autorun") << QStringList{"--autorun"} << A::Run << true;
    QTest::newRow("--minimized") << QStringList{"--minimized"} << A::Run << true;
    // Left-over update arguments are passed over without changing the action or hiding the window.
    QTest::newRow("after an update") << QStringList{"+", "/afterupgrade0"} << A::Run << false;
    QTest::newRow("after an update, hidden")
        << QStringList{"/afterupgrade1", "/autorun"} << A::Run << true;
    // Unknown arguments are ignored rather than reported as errors, so the program still runs.
    QTest::newRow("unknown arguments")
        << QStringList{"--bogus", "/x", "-q", "file.txt"} << A::Run << false;
    // The whole word has to match; "/autorunx" is just another unknown argument.
    QTest::newRow("autorun as a part of a word") << QStringList{"/autorunx"} << A::Run << false;
    QTest::newRow("--help") << QStringList{"--help"} << A::ShowHelp << false;
    QTest::newRow("--version") << QStringList{"--version"} << A::ShowVersion << false;
    // When both are given, the one that comes first decides.
    QTest::newRow("first of help and version")
        << QStringList{"--version", "--help"} << A::ShowVersion << false;
}

void TestShell::startSwitches() {
    QFETCH(QStringList, arguments);
    QFETCH(StartSwitches::Action, action);
    QFETCH(bool, hidden);
    // The program's path is put in front, as in a real command line, so it must not be read as a
    // switch.
    const StartSwitches switches(QStringList{QStringLiteral("/usr/bin/vantiro-viewer")} +
                                 arguments);
    QCOMPARE(switches.action(), action);
    QCOMPARE(switches.startHidden(), hidden);
}

void TestShell::startSwitchTexts() {
    QCOMPARE(StartSwitches::versionText(),
             QStringLiteral("Vantiro Viewer ") + QStringLiteral(VANTIRO_PROJECT_VERSION));
    const QString usage = StartSwitches::usageText();
    // A switch added to the parser should be added here too, so that the help text keeps up with
    // it.
    for (const char *option : {"--autorun", "/autorun", "--minimized", "--help", "--version"})
        QVERIFY2(usage.contains(QLatin1String(option)), option);
}

// Supplies main() and creates the application object before the tests, which the widgets, screens
// and event loops above need.
QTEST_MAIN(TestShell)
#include "test_shell.moc"
