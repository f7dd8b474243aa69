/*
 * Checks what the user is told when a web page cannot be opened, and that finding the browser does
 * not freeze the program. The browser object takes its contact with the system from a set of
 * replaceable functions, and its messages go to a recorder, so most tests start no program and
 * show no window. Opening is asynchronous: openAddress() may return before the outcome is known,
 * and the tests wait for isIdle() or for a visible effect before they look at the recorded boxes.
 * One test uses a real process, with a script in place of xdg-open, and one shows the real message
 * box.
 */
#include "DialogsRecorder.h"
#include "TestClass.h"
#include "shell/MessageBoxDialogs.h"
#include "shell/SystemBrowser.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
// Registers a browser under the file name that the tests return as the default handler; the two
// must match. The address takes the place of %U, so the command becomes "mybrowser --new" and the
// address.
void writeDesktopFile(const QString &folder) {
    QDir().mkpath(folder + QStringLiteral("/applications"));
    QFile file(folder + QStringLiteral("/applications/mybrowser.desktop"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nExec=mybrowser --new %U\n");
}
} // namespace

class TestBrowserFailure : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void noBrowserStarts_data();
    void noBrowserStarts();
    void boxShowsTheAddressSelectable();
    void xdgOpenThatFailsIsTold_data();
    void xdgOpenThatFailsIsTold();
    void slowLookupKeepsTheWindowResponsive();
};

void TestBrowserFailure::noBrowserStarts_data() {
    QTest::addColumn<QString>("handler");
    QTest::addColumn<bool>("newWindow");
    QTest::addColumn<bool>("programStarts");
    QTest::addColumn<bool>("openerWorks");
    QTest::addColumn<QStringList>("boxes");

    const QStringList told{QStringLiteral("http://www.vantiro.com/aboutus.php")};
    QTest::newRow("handler fails, opener fails")
        << "mybrowser.desktop" << true << false << false << told;
    QTest::newRow("no handler, opener fails") << "" << true << false << false << told;
    QTest::newRow("same window, opener fails") << "" << false << false << false << told;
    // The opener is the second chance: when it works, the failed handler is not mentioned.
    QTest::newRow("handler fails, opener works")
        << "mybrowser.desktop" << true << false << true << QStringList();
    // The opener would fail here, which does not matter once the handler has started.
    QTest::newRow("handler starts")
        << "mybrowser.desktop" << true << true << false << QStringList();
}

void TestBrowserFailure::noBrowserStarts() {
    QFETCH(QString, handler);
    QFETCH(bool, newWindow);
    QFETCH(bool, programStarts);
    QFETCH(bool, openerWorks);
    QFETCH(QStringList, boxes);

    QTemporaryDir data;
    writeDesktopFile(data.path());
    SystemBrowser::Environment environment;
    environment.defaultHtmlHandler = [handler] { return handler; };
    environment.dataDirs = [&data] { return QStringList{data.path()}; };
    environment.startProgram = [programStarts](const QString &, const QStringList &) {
        return programStarts;
    };
    environment.openUrl = [openerWorks](const QUrl &) { return openerWorks; };
    DialogsRecorder dialogs;
    SystemBrowser browser(environment, &dialogs);
    browser.openAddress(QStringLiteral("www.vantiro.com/aboutus.php"), newWindow);
    QTRY_VERIFY(browser.isIdle());
    QStringList shown;
    for (const DialogsRecorder::Box &box : dialogs.boxes) {
        QCOMPARE(box.kind, QStringLiteral("page"));
        shown << box.text;
    }
    // Comparing the lists checks the number of boxes too, so a failure told twice is caught.
    QCOMPARE(shown, boxes);
}

void TestBrowserFailure::xdgOpenThatFailsIsTold_data() {
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("boxes");
    // xdg-open's answer where no browser is set up: "no method available", status 3.
    QTest::newRow("no browser set up") << 3 << 1;
    QTest::newRow("a browser opens the page") << 0 << 0;
}

void TestBrowserFailure::xdgOpenThatFailsIsTold() {
    QFETCH(int, exitCode);
    QFETCH(int, boxes);
    // An xdg-open of our own, first on PATH, that notes its arguments and ends as asked.
    QTemporaryDir bin;
    const QString calls = bin.filePath(QStringLiteral("calls"));
    QFile script(bin.filePath(QStringLiteral("xdg-open")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The script appends its arguments, so a second call would leave a second line and fail the
    // comparison below.
    script.write(QStringLiteral("#!/bin/sh\necho \"$@\" >>'%1'\nexit %2\n")
                     .arg(calls)
                     .arg(exitCode)
                     .toUtf8());
    script.close();
    QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ExeOwner));
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + oldPath);
    // Restores PATH on each way out, including the early return of a failed check; later tests run
    // in the same process.
    const auto restorePath = qScopeGuard([&oldPath] { qputenv("PATH", oldPath); });

    SystemBrowser::Environment environment;
    // No handler is registered, and the other functions keep their defaults, which lead to the
    // xdg-open found on PATH.
    environment.defaultHtmlHandler = [] { return QString(); };
    DialogsRecorder dialogs;
    SystemBrowser browser(environment, &dialogs);
    const QString address = QStringLiteral("https://www.vantiro.com/desktop/redirect.php?vda=1");
    browser.openAddress(address, false);

    QTRY_VERIFY(QFile::exists(calls));
    QFile called(calls);
    QVERIFY(called.open(QIODevice::ReadOnly));
    QCOMPARE(called.readAll(), address.toUtf8() + '\n');
    if (boxes) {
        // The box can come only after the script has ended and its exit status is known, hence the
        // wait.
        QTRY_COMPARE(dialogs.boxes.size(), boxes);
        QCOMPARE(dialogs.boxes.first().kind, QStringLiteral("page"));
        QCOMPARE(dialogs.boxes.first().text, address);
    } else {
        // The verdict of a browser that opens the page is that nothing is said.
        QTRY_VERIFY(browser.findChildren<QProcess *>().isEmpty());
        // Checked only after the process object is gone; earlier, an empty list could just mean
        // that the exit status had not arrived.
        QVERIFY(dialogs.boxes.isEmpty());
    }
}

void TestBrowserFailure::boxShowsTheAddressSelectable() {
    MessageBoxDialogs dialogs(nullptr);
    QString text;
    Qt::TextInteractionFlags flags;
    QTimer poll;
    poll.setInterval(5);
    // pageNotOpened() does not return until its box is closed, so the box has to be read and
    // closed from this timer, which runs in the box's own event loop.
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Stopped before the click, so that no further tick handles the box again.
        poll.stop();
        text = box->text();
        flags = box->textInteractionFlags();
        box->button(QMessageBox::Ok)->click();
    });
    poll.start();
    const QString address = QStringLiteral("https://www.vantiro.com/desktop/redirect.php?vda=1");
    dialogs.pageNotOpened(address);
    QVERIFY2(text.startsWith(QLatin1String("No web browser could be started")), qPrintable(text));
    QVERIFY(text.endsWith(QLatin1String("\n\n") + address));
    QVERIFY(flags.testFlag(Qt::TextSelectableByMouse));
    QVERIFY(flags.testFlag(Qt::TextSelectableByKeyboard));
}

void TestBrowserFailure::slowLookupKeepsTheWindowResponsive() {
    QTemporaryDir data;
    writeDesktopFile(data.path());
    // The lookup of the registered program takes as long as the test holds it.
    QSemaphore answer;
    int lookups = 0;
    QStringList started;
    SystemBrowser::Environment environment;
    environment.defaultHtmlHandler = [&answer, &lookups] {
        ++lookups;
        // Blocks its thread until the test releases it, so the timer below can go on only if the
        // lookup runs on another thread. The limit of 30 seconds keeps a failed test from hanging
        // for good.
        answer.tryAcquire(1, 30000);
        return QStringLiteral("mybrowser.desktop");
    };
    environment.dataDirs = [&data] { return QStringList{data.path()}; };
    environment.startProgram = [&started](const QString &program, const QStringList &arguments) {
        started << (QStringList{program} + arguments).join(QLatin1Char(' '));
        return true;
    };
    // With an opener that fails, an address that missed the handler would show up as a box.
    environment.openUrl = [](const QUrl &) { return false; };
    DialogsRecorder dialogs;
    SystemBrowser browser(environment, &dialogs);

    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
    timer.start(1);
    browser.openAddress(QStringLiteral("https://forum.vantiro.com/"), true);
    // Asked for while the first lookup is still held; both addresses must wait for that one answer
    // and then open in the order they were asked for.
    browser.openAddress(QStringLiteral("https://www.vantiro.com/"), true);
    // While the lookup is held, the event loop keeps running the timer.
    QTRY_VERIFY(ticks >= 5);
    QVERIFY(started.isEmpty());
    QVERIFY(!browser.isIdle());
    // A single release has to serve both addresses; a second lookup would find nothing to acquire.
    answer.release();
    QTRY_VERIFY(browser.isIdle());
    QCOMPARE(started, QStringList({"mybrowser --new https://forum.vantiro.com/",
                                   "mybrowser --new https://www.vantiro.com/"}));
    // Known for the rest of the run: the next page opens at once, without a lookup.
    browser.openAddress(QStringLiteral("https://www.vantiro.com/a"), true);
    // Compared without a wait, as the known handler must be started within openAddress() itself.
    QCOMPARE(started.size(), 3);
    QCOMPARE(lookups, 1);
    QVERIFY(dialogs.boxes.isEmpty());
}

VANTIRO_TEST_CLASS(TestBrowserFailure)

#include "TestBrowserFailure.moc"
