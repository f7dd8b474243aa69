/*
 * Drives an update check from the information file to its end and looks at what it leaves behind.
 * Each test builds its own UpgraderFixture, publishes files on the fixture's loopback server, sets
 * the answers for the boxes and only then calls CheckUpdate(), which goes on in the event loop.
 * The tests wait with the QTRY macros and then compare the recorded pages, boxes, requests,
 * signals and files. Only the signing keys are shared; they are made once, before the first test.
 */
#include "MinisignKeys.h"
#include "TestClass.h"
#include "UpgraderFixture.h"
#include "update/UpdateWizard.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// The other ways an update ends: the information file's method 2 opens the browser, method 1
// runs the downloaded setup program; a hand-over that cannot start keeps the program running.
class TestUpdateMethods : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void methodTwoOpensTheBrowser();
    void methodTwoOpensOnlyWebPages_data();
    void methodTwoOpensOnlyWebPages();
    void methodOneRunsTheSetupProgram();
    void handOverFailureKeepsTheProgramRunning();

private:
    // Each test gives the public key to its fixture and signs what it publishes with the same
    // pair, so that the signatures match.
    std::unique_ptr<MinisignKeys> m_keys;
};

void TestUpdateMethods::initTestCase() {
    m_keys = std::make_unique<MinisignKeys>();
    // A QSKIP in initTestCase() makes Qt Test skip the remaining tests of the class, so none of
    // them runs with an invalid pair.
    if (!m_keys->isValid())
        QSKIP(qPrintable(m_keys->error()));
}

void TestUpdateMethods::methodTwoOpensTheBrowser() {
    UpgraderFixture f(m_keys->publicKey());
    const QString first = QStringLiteral("https://www.vantiro.com/desktop/download.html");
    f.publishInfo(infoFile(Newer, {first, QStringLiteral("https://www.vantiro.com/other")}, {},
                           QStringLiteral("2")));
    f.dialogs.answers = {true};

    f.upgrader->CheckUpdate();
    // The network answers arrive through the event loop. QTRY_VERIFY keeps it running while it
    // polls; a plain QVERIFY would look too soon.
    QTRY_VERIFY(!f.upgrader->isBusy());
    QCOMPARE(f.browser.pages, (QList<BrowserRecorder::Page>{{first, true}}));
    QCOMPARE(f.dialogs.shown(), QStringList{AskNoNotes});
    // The one request is for the information file: the program downloads nothing itself when the
    // browser takes over.
    QCOMPARE(f.requestLines().size(), 1);
    QCOMPARE(visibleWizards(), 0);
}

void TestUpdateMethods::methodTwoOpensOnlyWebPages_data() {
    QTest::addColumn<QString>("address");
    QTest::newRow("browser option") << "--some-browser-option=/tmp/x";
    QTest::newRow("single dash") << "-remote";
    QTest::newRow("local file") << "file:///home/user/.bashrc";
    QTest::newRow("ftp") << "ftp://files.example/setup";
    QTest::newRow("no host") << "https:///download";
    QTest::newRow("plain word") << "download";
}

void TestUpdateMethods::methodTwoOpensOnlyWebPages() {
    QFETCH(QString, address);
    UpgraderFixture f(m_keys->publicKey());
    f.publishInfo(infoFile(Newer, {address}, {}, QStringLiteral("2")));
    f.dialogs.answers = {true};

    f.upgrader->CheckUpdate();
    QTRY_VERIFY(!f.upgrader->isBusy());
    QCOMPARE(f.browser.pages, QList<BrowserRecorder::Page>{});
    // The question comes first and the address is judged after the yes, so both boxes appear, in
    // this order.
    QCOMPARE(f.dialogs.shown(),
             (QStringList{AskNoNotes, failed("the update information names no web page to open")}));
    QCOMPARE(f.requestLines().size(), 1);
}

void TestUpdateMethods::methodOneRunsTheSetupProgram() {
    UpgraderFixture f(m_keys->publicKey());
    // The script appends the name of its working directory to events.txt. It uses the full path of
    // that file, so the line lands in the program's folder wherever the script runs; the single
    // quotes keep a path with spaces whole.
    const QByteArray setup = "#!/bin/sh\necho \"setup in $(basename \"$PWD\")\" >> '" +
                             QFile::encodeName(f.path(QStringLiteral("events.txt"))) + "'\n";
    f.publish(QStringLiteral("setup.sh"), setup, m_keys->sign(QStringLiteral("setup.sh"), setup));
    f.publishInfo(
        infoFile(Newer, {f.address(QStringLiteral("setup.sh"))}, {}, QStringLiteral("1")));
    f.dialogs.answers = {true};
    // A spy counts only signals emitted after its creation, so it has to exist before the check
    // starts.
    QSignalSpy handOver(f.upgrader.get(), &AutoUpgrader::handOverStarted);

    f.upgrader->CheckUpdate();
    // The pointer is tested first because there may be no wizard yet while the loop polls.
    QTRY_VERIFY(f.upgrader->wizard() && f.upgrader->wizard()->isCompleted());
    f.upgrader->wizard()->findChild<QPushButton *>(QStringLiteral("NextButton"))->click();
    // Compared without waiting: the signal has to be emitted within click() itself.
    QCOMPARE(handOver.count(), 1);

    // The setup runs from the private folder, then the program starts again; the program's
    // folder receives nothing.
    QTRY_COMPARE(f.events(), QStringLiteral("setup in setup\nstarted /afterupgrade1\n"));
    QCOMPARE(fileBytes(f.program()), f.programBytes);
    // entryList() sorts by name, so events.txt comes first; a download left here would show as an
    // extra name.
    QCOMPARE(QDir(f.folder).entryList(QDir::Files),
             (QStringList{QStringLiteral("events.txt"), ProgramName}));
}

void TestUpdateMethods::handOverFailureKeepsTheProgramRunning() {
    UpgraderFixture f(m_keys->publicKey());
    // The added text makes the new program differ from the old one, so the byte comparison at the
    // end can tell whether the file was replaced.
    const QByteArray newProgram = f.programBytes + QByteArray("\nnew version\n");
    f.publish(ProgramName, newProgram, m_keys->sign(ProgramName, newProgram));
    f.publishInfo(infoFile(Newer, {f.address(ProgramName)}));
    f.dialogs.answers = {true};
    QSignalSpy handOver(f.upgrader.get(), &AutoUpgrader::handOverStarted);

    f.upgrader->CheckUpdate();
    QTRY_VERIFY(f.upgrader->wizard() && f.upgrader->wizard()->isCompleted());
    QVERIFY(f.tempDir.remove()); // nowhere to write the helper
    f.upgrader->wizard()->findChild<QPushButton *>(QStringLiteral("NextButton"))->click();

    QCOMPARE(handOver.count(), 0);
    QCOMPARE(f.dialogs.boxes.size(), 2);
    // Only the start is compared, since the text goes on with a path that changes from run to run.
    QVERIFY2(f.dialogs.boxes.last().text.startsWith(
                 QStringLiteral("The update of Vantiro Viewer failed: the hand-over could not be "
                                "started (cannot create a private folder in ")),
             qPrintable(f.dialogs.boxes.last().text));
    // A hand-over that fails must also clear away the downloaded program waiting in this folder.
    QCOMPARE(tempFiles(f.folder), QStringList{});
    QCOMPARE(fileBytes(f.program()), f.programBytes);
    QVERIFY(!f.upgrader->isBusy());
}

VANTIRO_TEST_CLASS(TestUpdateMethods)

#include "TestUpdateMethods.moc"
