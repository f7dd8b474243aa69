/*
 * Checks the update wizard as a window on its own, without a checker or a network. The tests play
 * the checker's part: startFile() sets up the download page, showProgress() feeds it figures and
 * showCompleted() turns it into the completion page, while signal spies catch what the wizard
 * reports back. Child widgets are found by object name, so those names are part of what the tests
 * rely on and must change together with them.
 */
#include "TestClass.h"
#include "UpdateTests.h"

#include "update/UpdateWizard.h"

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// A missing label gives a text with its name instead of a null pointer, so the comparison fails
// with a readable message and the test does not crash.
QString labelText(const UpdateWizard &wizard, const char *name) {
    auto *label = wizard.findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
}

// -1 lies outside the percentages expected here, so a missing bar cannot pass for an empty one.
int barValue(const UpdateWizard &wizard, const char *name) {
    auto *bar = wizard.findChild<QProgressBar *>(QLatin1String(name));
    return bar ? bar->value() : -1;
}

// Gives null for an unknown name; the callers use the result directly, so the name has to exist in
// the wizard.
QPushButton *button(const UpdateWizard &wizard, const char *name) {
    return wizard.findChild<QPushButton *>(QLatin1String(name));
}

} // namespace

class TestUpdateWizard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void downloadPage();
    void figures_data();
    void figures();
    void completionPage();
    void cancelDoesNotClose_data();
    void cancelDoesNotClose();
};

void TestUpdateWizard::downloadPage() {
    UpdateWizard wizard(QStringLiteral("Vantiro Viewer"));
    wizard.startFile(2, 3);
    wizard.show();

    QCOMPARE(wizard.windowTitle(), QStringLiteral("Application update wizard"));
    // Together with the next two checks: the wizard blocks no other window, belongs to none and
    // does not stay on top of them.
    QVERIFY(!wizard.isModal());
    QCOMPARE(wizard.parentWidget(), nullptr);
    QVERIFY(!(wizard.windowFlags() & Qt::WindowStaysOnTopHint));
    QCOMPARE(labelText(wizard, "Heading"), QStringLiteral("Downloading files..."));
    QCOMPARE(wizard.findChild<QGroupBox *>(QStringLiteral("CurrentFileGroup"))->title(),
             QStringLiteral("Current file"));
    QCOMPARE(wizard.findChild<QGroupBox *>(QStringLiteral("AllFilesGroup"))->title(),
             QStringLiteral("All files"));
    // These are the figures after startFile() alone, before any showProgress(): zeros, and a
    // placeholder where the time left will stand.
    QCOMPARE(labelText(wizard, "FileSize"), QStringLiteral("File size: 0.0 Kb"));
    QCOMPARE(labelText(wizard, "TransferRate"), QStringLiteral("Transfer rate: 0.0 Kb/s"));
    QCOMPARE(labelText(wizard, "TimeLeft"), QStringLiteral("Preparing. . ."));
    QCOMPARE(labelText(wizard, "Files"), QStringLiteral("Downloading 2 of 3"));
    QCOMPARE(barValue(wizard, "CurrentFileBar"), 0);
    // One of three files is done and the second stands at 0 percent: (1 * 100 + 0) / 3 = 33,
    // rounded down.
    QCOMPARE(barValue(wizard, "AllFilesBar"), 33);
    QCOMPARE(button(wizard, "NextButton")->text(), QStringLiteral("&Next >"));
    QVERIFY(!button(wizard, "NextButton")->isEnabled());
    QCOMPARE(button(wizard, "CancelButton")->text(), QStringLiteral("&Cancel"));
    QVERIFY(button(wizard, "CancelButton")->isEnabled());
    QCOMPARE(wizard.findChild<QLabel *>(QStringLiteral("Picture"))->size(), QSize(118, 218));
}

void TestUpdateWizard::figures_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("count");
    // The cells of this column need the explicit qint64 in the rows: Qt Test checks the type of
    // each cell against its column, and a plain int does not match.
    QTest::addColumn<qint64>("dataSize");
    QTest::addColumn<qint64>("bytesRead");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("timeLeft");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("all");

    // 102400 bytes in 2 seconds are 50 Kb/s, with 1 Kb as 1024 bytes; the other 100 Kb take 2
    // seconds more.
    QTest::newRow("half of the only file")
        << 1 << 1 << qint64(204800) << qint64(102400) << qint64(2000) << "File size: 200.0 Kb"
        << "Transfer rate: 50.0 Kb/s"
        << "Estimated time left: 0:00:02" << 50 << 50;
    // The finished first file counts in full: (100 + 25) / 2 = 62.5, shown as 62. The 3072 bytes
    // left at 1024 a second give 3 seconds.
    QTest::newRow("second of two files, a quarter done")
        << 2 << 2 << qint64(4096) << qint64(1024) << qint64(1000) << "File size: 4.0 Kb"
        << "Transfer rate: 1.0 Kb/s"
        << "Estimated time left: 0:00:03" << 25 << 62;
    // The size is chosen so that 3725 Kb remain at 1 Kb/s: 3725 seconds are 1 hour, 2 minutes and
    // 5 seconds. One Kb of 3726 is below one percent, so both bars stay at 0.
    QTest::newRow("hours, minutes and seconds")
        << 1 << 3 << qint64(1024 * 3725 + 1024) << qint64(1024) << qint64(1000)
        << "File size: 3726.0 Kb"
        << "Transfer rate: 1.0 Kb/s"
        << "Estimated time left: 1:02:05" << 0 << 0;
    // With no time elapsed there is no rate to divide by, so the rate reads 0 and no time is
    // estimated. The bars need only the bytes: 512 of 2048 is 25, and 25 / 2 gives 12.
    QTest::newRow("no time yet") << 1 << 2 << qint64(2048) << qint64(512) << qint64(0)
                                 << "File size: 2.0 Kb"
                                 << "Transfer rate: 0.0 Kb/s"
                                 << "Preparing. . ." << 25 << 12;
    // A size of 0 means not known: the bytes read so far, 1536 or 1.5 Kb, stand in for it. Without
    // a total there is neither a percentage nor a time left, though the rate still shows.
    QTest::newRow("size unknown") << 1 << 1 << qint64(0) << qint64(1536) << qint64(1000)
                                  << "File size: 1.5 Kb"
                                  << "Transfer rate: 1.5 Kb/s"
                                  << "Preparing. . ." << 0 << 0;
    // 1024 bytes in half a second are 2 Kb/s, and (2 * 100 + 100) / 3 fills the bar for all files
    // exactly.
    QTest::newRow("complete") << 3 << 3 << qint64(1024) << qint64(1024) << qint64(500)
                              << "File size: 1.0 Kb"
                              << "Transfer rate: 2.0 Kb/s"
                              << "Estimated time left: 0:00:00" << 100 << 100;
}

void TestUpdateWizard::figures() {
    QFETCH(int, number);
    QFETCH(int, count);
    QFETCH(qint64, dataSize);
    QFETCH(qint64, bytesRead);
    QFETCH(qint64, elapsedMs);

    UpdateWizard wizard(QStringLiteral("Vantiro Viewer"));
    wizard.startFile(number, count);
    wizard.showProgress(dataSize, bytesRead, elapsedMs);

    // QTEST compares with the named column of the current row, so the expected values need no
    // QFETCH of their own.
    QTEST(labelText(wizard, "FileSize"), "size");
    QTEST(labelText(wizard, "TransferRate"), "rate");
    QTEST(labelText(wizard, "TimeLeft"), "timeLeft");
    QTEST(barValue(wizard, "CurrentFileBar"), "current");
    QTEST(barValue(wizard, "AllFilesBar"), "all");
}

void TestUpdateWizard::completionPage() {
    UpdateWizard wizard(QStringLiteral("Vantiro Viewer"));
    wizard.startFile(1, 1);
    wizard.show();
    QSignalSpy ok(&wizard, &UpdateWizard::okClicked);
    QTest::mouseClick(button(wizard, "NextButton"), Qt::LeftButton);
    QCOMPARE(ok.count(), 0); // disabled while downloading

    wizard.showCompleted();
    QCOMPARE(labelText(wizard, "Heading"), QStringLiteral("Upgrade completed!"));
    QCOMPARE(labelText(wizard, "Note"),
             QStringLiteral("The update of Vantiro Viewer has been successfully completed.\n\n"
                            "Press the OK button to restart program."));
    // isVisible() is true only if the parents are shown too, so this check depends on the show()
    // above.
    QVERIFY(wizard.findChild<QLabel *>(QStringLiteral("Note"))->isVisible());
    QVERIFY(!wizard.findChild<QGroupBox *>(QStringLiteral("CurrentFileGroup"))->isVisible());
    QVERIFY(!wizard.findChild<QGroupBox *>(QStringLiteral("AllFilesGroup"))->isVisible());
    QVERIFY(!button(wizard, "CancelButton")->isEnabled());
    // The completion page reuses the download page's Next button under a new text, so its object
    // name stays NextButton.
    QPushButton *next = button(wizard, "NextButton");
    QCOMPARE(next->text(), QStringLiteral("&OK"));
    QVERIFY(next->isEnabled());
    QVERIFY(next->isDefault());
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(ok.count(), 1);
}

void TestUpdateWizard::cancelDoesNotClose_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << "cancel";
    QTest::newRow("close box") << "close";
    QTest::newRow("Escape") << "escape";
}

// Whichever way the user tries to leave, the wizard only reports the wish and stays open; closing
// is up to its owner, through closeForGood().
void TestUpdateWizard::cancelDoesNotClose() {
    QFETCH(QString, how);
    UpdateWizard wizard(QStringLiteral("Vantiro Viewer"));
    wizard.startFile(1, 1);
    wizard.show();
    // The close and key events below are meant for a window that is really on screen, so the test
    // waits for that first.
    QVERIFY(QTest::qWaitForWindowExposed(&wizard));
    QSignalSpy cancel(&wizard, &UpdateWizard::cancelRequested);

    if (how == QLatin1String("cancel"))
        QTest::mouseClick(button(wizard, "CancelButton"), Qt::LeftButton);
    else if (how == QLatin1String("close"))
        wizard.close();
    else
        QTest::keyClick(&wizard, Qt::Key_Escape);
    // Exactly one signal: a way out that sets off another one inside the wizard must not report
    // twice.
    QCOMPARE(cancel.count(), 1);
    QVERIFY(wizard.isVisible());

    // Closed by the checker: no question any more.
    wizard.closeForGood();
    QVERIFY(!wizard.isVisible());
    // A further close() after closeForGood() must stay silent as well, which the unchanged count
    // below shows.
    wizard.close();
    QCOMPARE(cancel.count(), 1);
}

VANTIRO_TEST_CLASS(TestUpdateWizard)

#include "TestUpdateWizard.moc"
