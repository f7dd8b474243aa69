/*
 * Runs the updater against a web server on the loopback address and checks what an update leaves
 * on disk, on screen and on the wire. A test publishes the information file, the listed files and
 * their signatures, queues the answers for the dialogs, and only then starts a check. It waits in
 * the event loop until the wizard is completed or the updater is no longer busy, and compares the
 * boxes shown, the requests received and the temporary files. One key pair, made before the first
 * test, signs for all of them; each fixture gets its public key.
 */
#include "FileSizeLimit.h"
#include "MinisignKeys.h"
#include "TestClass.h"
#include "TinyTmpfs.h"
#include "UpgraderFixture.h"
#include "update/UpdateFolderLock.h"
#include "update/UpdateWizard.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>
#include <sys/stat.h>

// The download after Yes: every file and its signature fetched beside the program, verified,
// and handed over; each way it can fail leaves nothing behind; cancelling it.
class TestUpdateDownload : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void downloadVerifyAndHandOver();
    // Qt Test calls the slot with the _data suffix first and then runs the test once for each row
    // it added.
    void downloadFailures_data();
    void downloadFailures();
    void noRollback_data();
    void noRollback();
    void skippingEveryFileStillCompletes();
    void writeFailureDeletesTheFiles_data();
    void writeFailureDeletesTheFiles();
    void cancel_data();
    void cancel();
    void listedFilesComeFromTheService_data();
    void listedFilesComeFromTheService();
    void transfersEndInTime_data();
    void transfersEndInTime();
    void transfersAreBounded_data();
    void transfersAreBounded();
    void leftoversGoAtStart_data();
    void leftoversGoAtStart();

private:
    // Made in initTestCase() rather than with the object, because a failure there can still skip
    // the tests with a reason.
    std::unique_ptr<MinisignKeys> m_keys;
};

void TestUpdateDownload::initTestCase() {
    // Skipping here skips every test of the class, so the tests below can use m_keys without
    // checking it.
    m_keys = std::make_unique<MinisignKeys>();
    if (!m_keys->isValid())
        QSKIP(qPrintable(m_keys->error()));
}

// Follows one update from the question to the restarted program. The checks are made at three
// points: when the wizard is completed, right after OK is clicked, and once the helper has done
// its work.
void TestUpdateDownload::downloadVerifyAndHandOver() {
    UpgraderFixture f(m_keys->publicKey());
    // The old program with a line appended: the bytes differ, so a replacement can be seen, yet it
    // still starts, which the event awaited at the end needs.
    const QByteArray newProgram = f.programBytes + QByteArray("\nnew version\n");
    const QByteArray notes = QByteArray("release notes\n").repeated(2000);
    f.publishInfo(
        infoFile(Newer, {f.address(ProgramName), f.address(QStringLiteral("notes.txt"))}));
    f.publish(ProgramName, newProgram, m_keys->sign(ProgramName, newProgram));
    f.publish(QStringLiteral("notes.txt"), notes, m_keys->sign(QStringLiteral("notes.txt"), notes));
    // One yes, for the question whether to update. Nothing else is asked when all files arrive and
    // verify.
    f.dialogs.answers = {true};
    QSignalSpy handOver(f.upgrader.get(), &AutoUpgrader::handOverStarted);

    f.upgrader->ShowMessages = AutoUpgrader::ManualMessages;
    f.upgrader->CheckUpdate();
    // The wizard appears only after the information file has arrived and the question has been
    // answered, so the event loop has to run until then.
    QTRY_VERIFY(f.upgrader->wizard());
    QVERIFY(f.upgrader->wizard()->isVisible());
    QTRY_VERIFY(f.upgrader->wizard()->isCompleted());

    // Every file and its signature, one GET after the other, with the checker's own agent.
    QCOMPARE(f.requestLines(),
             (QStringList{QStringLiteral("GET /desktop/updater.info HTTP/1.1"),
                          QStringLiteral("GET /desktop/v01/vantiro-viewer HTTP/1.1"),
                          QStringLiteral("GET /desktop/v01/vantiro-viewer.minisig HTTP/1.1"),
                          QStringLiteral("GET /desktop/v01/notes.txt HTTP/1.1"),
                          QStringLiteral("GET /desktop/v01/notes.txt.minisig HTTP/1.1")}));
    // The server keeps the raw requests. The line breaks on both sides make the check match a
    // whole header line, not a part of a longer one.
    for (const QByteArray &request : f.server.requests)
        QVERIFY(request.contains("\r\nUser-Agent: Vantiro Viewer update check\r\n"));
    // The information file comes from the server itself, past any cache on the way; the
    // listed files and their signatures are fetched with ordinary caching.
    QVERIFY(f.server.requests.first().contains("\r\nCache-Control: no-cache\r\n"));
    QVERIFY(f.server.requests.first().contains("\r\nPragma: no-cache\r\n"));
    // mid(1) leaves out the request for the information file, the one that must carry the two
    // headers.
    for (const QByteArray &request : f.server.requests.mid(1)) {
        QVERIFY(!request.contains("Cache-Control:"));
        QVERIFY(!request.contains("Pragma:"));
    }
    // Downloaded beside the program, readable and writable by the owner only, not executable.
    QCOMPARE(fileBytes(f.path(ProgramName + QStringLiteral(".uTMP"))), newProgram);
    QCOMPARE(fileBytes(f.path(QStringLiteral("notes.txt.uTMP"))), notes);
    QCOMPARE(modeOf(f.path(ProgramName + QStringLiteral(".uTMP"))), 0600);
    QCOMPARE(modeOf(f.path(QStringLiteral("notes.txt.uTMP"))), 0600);
    QCOMPARE(f.dialogs.shown(), QStringList{AskNoNotes});
    // Once completed, the wizard can no longer be cancelled with the button; cancel() shows that
    // its close box still can.
    QVERIFY(!f.upgrader->wizard()
                 ->findChild<QPushButton *>(QStringLiteral("CancelButton"))
                 ->isEnabled());

    // OK: the helper takes over, the program is asked to end.
    f.upgrader->wizard()->findChild<QPushButton *>(QStringLiteral("NextButton"))->click();
    // Checked without waiting: the signal is sent, the updater is idle and the wizard is given up
    // by the time click() returns.
    QCOMPARE(handOver.count(), 1);
    QVERIFY(!f.upgrader->isBusy());
    QCOMPARE(f.upgrader->wizard(), nullptr);
    const QStringList privateFolders =
        QDir(f.tempDir.path())
            .entryList({QStringLiteral("vantiro-update-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    // Exactly one folder for the helper, closed to other users. It lies in the temporary
    // directory, not beside the program.
    QCOMPARE(privateFolders.size(), 1);
    QCOMPARE(modeOf(f.tempDir.filePath(privateFolders.first())), 0700);

    // The helper finds the program ended, puts the new files in place and restarts it.
    QTRY_COMPARE(f.events(), QStringLiteral("started /afterupgrade0\n"));
    QCOMPARE(fileBytes(f.program()), newProgram);
    // The download had mode 0600, so 0750 shows that the replacement sets the program's mode
    // instead of keeping that of the temporary file.
    QCOMPARE(modeOf(f.program()), 0750);
    QCOMPARE(fileBytes(f.path(QStringLiteral("notes.txt"))), notes);
    // The new files were moved or cleared away: no temporary file remains in the program's folder.
    QCOMPARE(tempFiles(f.folder), QStringList{});
}

// The fault is a key that downloadFailures() turns into a server set-up, the answers are used up
// in the order of the questions, and the last box in the list is the one that ends the update.
void TestUpdateDownload::downloadFailures_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QStringList>("shown");

    const QList<bool> yes{true};
    // Only a listed file that is not found leads to a second question. The yes starts the update,
    // the no refuses to go on without the file.
    QTest::newRow("file not found, not skipped")
        << "first file missing" << QList<bool>{true, false}
        << QStringList{AskNoNotes, skipQuestion(ProgramName, 404)};
    QTest::newRow("connection lost in the second file")
        << "second file broken" << yes << QStringList{AskNoNotes, ConnectionLost};
    QTest::newRow("host unreachable for the second file")
        << "second file unreachable" << yes << QStringList{AskNoNotes, HostUnreachable};
    QTest::newRow("signature missing")
        << "no signature" << yes
        << QStringList{AskNoNotes,
                       failed(QStringLiteral("the signature of \"notes.txt\" could not be fetched "
                                             "(status 404)"))};
    QTest::newRow("connection lost in a signature")
        << "signature broken" << yes << QStringList{AskNoNotes, ConnectionLost};
    QTest::newRow("file changed after signing")
        << "tampered file" << yes
        << QStringList{AskNoNotes, failed(QStringLiteral("\"notes.txt\" could not be verified as "
                                                         "the publisher's (the file does not match "
                                                         "its signature)"))};
    QTest::newRow("valid signature of another file")
        << "replayed signature" << yes
        << QStringList{AskNoNotes, failed(QStringLiteral("\"notes.txt\" could not be verified as "
                                                         "the publisher's (the signature was made "
                                                         "for another file)"))};
    QTest::newRow("legacy signature")
        << "legacy signature" << yes
        << QStringList{AskNoNotes, failed(QStringLiteral("\"notes.txt\" could not be verified as "
                                                         "the publisher's (only prehashed (\"ED\") "
                                                         "signatures are accepted)"))};
    QTest::newRow("signed with another key")
        << "other key" << yes
        << QStringList{AskNoNotes, failed(QStringLiteral("\"notes.txt\" could not be verified as "
                                                         "the publisher's (the file was signed "
                                                         "with another key)"))};
    // The %1 stays in the text here because the address holds the server's port, which is known
    // only once the fixture exists; the test fills it in.
    QTest::newRow("address without a file name")
        << "no file name" << yes
        << QStringList{AskNoNotes, failed(QStringLiteral("the address \"%1\" names no file"))};
}

// Each fault is set up on top of a publication that would succeed. The program is sound in all
// rows but the first, so in the others a verified download is already there when the second file
// fails, and it must be deleted too.
void TestUpdateDownload::downloadFailures() {
    QFETCH(QString, fault);
    QFETCH(QList<bool>, answers);
    QFETCH(QStringList, shown);

    UpgraderFixture f(m_keys->publicKey());
    f.upgrader->ShowMessages = AutoUpgrader::ManualMessages;
    const QByteArray newProgram = f.programBytes + QByteArray("\nnew version\n");
    const QByteArray notes = "release notes\n";
    QString second = f.address(QStringLiteral("notes.txt"));
    // Also tells whether the common publishing below is still to be done: a branch that sets up
    // the answer for notes.txt itself empties it, a branch that merely needs another signature
    // replaces it.
    QByteArray notesSignature = m_keys->sign(QStringLiteral("notes.txt"), notes);
    f.publish(ProgramName, newProgram, m_keys->sign(ProgramName, newProgram));
    // A file left by something else is not handed over either.
    QVERIFY(writeBytes(f.path(QStringLiteral("stale.uTMP")), "stale"));

    if (fault == QLatin1String("first file missing")) {
        // Takes the place of the answer published just above, so it has to come after it.
        f.server.script("/desktop/v01/" + ProgramName.toUtf8(),
                        LoopbackHttpServer::response("HTTP/1.1 404 Not Found", {}, "gone"));
    } else if (fault == QLatin1String("second file broken")) {
        f.server.script("/desktop/v01/notes.txt", brokenResponse(notes));
        notesSignature = {};
    } else if (fault == QLatin1String("second file unreachable")) {
        // The service's own host, at a secure port where nothing listens.
        second = QStringLiteral("https://127.0.0.1:%1/desktop/v01/notes.txt")
                     .arg(LoopbackHttpServer::closedPort());
        notesSignature = {};
    } else if (fault == QLatin1String("no signature")) {
        f.publish(QStringLiteral("notes.txt"), notes, QByteArray());
        notesSignature = {};
    } else if (fault == QLatin1String("signature broken")) {
        f.publish(QStringLiteral("notes.txt"), notes, QByteArray());
        // The signature is cut off in transit, so its bytes must be handed to the script before
        // the variable is emptied.
        f.server.script("/desktop/v01/notes.txt.minisig", brokenResponse(notesSignature));
        notesSignature = {};
    } else if (fault == QLatin1String("tampered file")) {
        // The signature belongs to the text before the change, so fetching succeeds and only the
        // comparison with the file fails.
        f.publish(QStringLiteral("notes.txt"), "release notes, changed\n", notesSignature);
        notesSignature = {};
    } else if (fault == QLatin1String("replayed signature")) {
        // Made over the right bytes but under the program's name. The content matches, so it is
        // the signed file name that gives the mismatch away.
        notesSignature = m_keys->sign(ProgramName, notes);
    } else if (fault == QLatin1String("legacy signature")) {
        // The last argument asks for the legacy kind, which signs the file itself and not its
        // hash. Key, name and content are all right, so the kind alone is refused.
        notesSignature = m_keys->sign(QStringLiteral("notes.txt"), notes, true);
    } else if (fault == QLatin1String("other key")) {
        // A second key pair: the signature is sound in itself, but the fixture was given the
        // public key of m_keys.
        MinisignKeys otherKeys;
        notesSignature = otherKeys.sign(QStringLiteral("notes.txt"), notes);
    } else if (fault == QLatin1String("no file name")) {
        // The address ends in a slash, so nothing is left for a file name. The expected text gets
        // the same address.
        second = f.server.url("/desktop/v01/").toString();
        shown.last() = shown.last().arg(second);
        notesSignature = {};
    }
    if (!notesSignature.isEmpty())
        f.publish(QStringLiteral("notes.txt"), notes, notesSignature);
    // Published last, because two of the branches above change the second address.
    f.publishInfo(infoFile(Newer, {f.address(ProgramName), second}));
    f.dialogs.answers = answers;
    QSignalSpy handOver(f.upgrader.get(), &AutoUpgrader::handOverStarted);

    f.upgrader->CheckUpdate();
    // Both conditions are needed: the last box may be up while the updater is still clearing away,
    // and the number of boxes alone would let the checks below run too early.
    QTRY_VERIFY(f.dialogs.boxes.size() == shown.size() && !f.upgrader->isBusy());

    QCOMPARE(f.dialogs.shown(), shown);
    // Nothing downloaded is left, nothing handed over, the wizard closed, the program as it was.
    QCOMPARE(tempFiles(f.folder), QStringList{});
    QCOMPARE(handOver.count(), 0);
    QCOMPARE(f.upgrader->wizard(), nullptr);
    QCOMPARE(visibleWizards(), 0);
    QCOMPARE(fileBytes(f.program()), f.programBytes);
    // No private folder for the helper either: it is not there when the update fails before the
    // hand-over.
    QCOMPARE(QDir(f.tempDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{});

    // The checker is ready for the next check.
    f.upgrader->CheckUpdate();
    // Busy as soon as CheckUpdate() returns, so nothing of the failed update blocks a new start.
    // How this second check ends is not awaited.
    QVERIFY(f.upgrader->isBusy());
}

void TestUpdateDownload::noRollback_data() {
    QTest::addColumn<QString>("offered");        // "#version" of the information file
    QTest::addColumn<QString>("trustedComment"); // of the file's signature
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("completed");

    const QString older = QStringLiteral("0.1.05020100");
    const QString far = QStringLiteral("9.9.9.9");
    // Builds the trusted comment in the form the updater reads: the file name, a blank, then the
    // version.
    const auto signedFor = [](const QString &version) {
        return QStringLiteral("file:vantiro-viewer version:") + version;
    };
    const auto refused = [](const char *why) {
        return failed(QStringLiteral("\"vantiro-viewer\" could not be verified as the "
                                     "publisher's (%1)")
                          .arg(QLatin1String(why)));
    };
    QTest::newRow("newer version") << Newer << signedFor(Newer) << QStringList{AskNoNotes} << true;
    QTest::newRow("older release offered as a newer version")
        << far << signedFor(older)
        << QStringList{AskNoNotes, refused("the signature was made for another version")} << false;
    QTest::newRow("running release offered as a newer version")
        << far << signedFor(Current)
        << QStringList{AskNoNotes, refused("the signature was made for another version")} << false;
    // Not newer than the running program, so the check ends before the download, and the
    // signature, which does match the offer, plays no part.
    QTest::newRow("older version") << older << signedFor(older) << QStringList{NoUpdate} << false;
    QTest::newRow("same version") << Current << signedFor(Current) << QStringList{NoUpdate}
                                  << false;
    // A signature that names no version is refused as well; otherwise it would fit any offer.
    QTest::newRow("trusted comment without a version")
        << Newer << QStringLiteral("file:vantiro-viewer")
        << QStringList{AskNoNotes, refused("the signature names no version")} << false;
    QTest::newRow("version mismatch")
        << Newer << signedFor(QStringLiteral("0.1.05020101.2"))
        << QStringList{AskNoNotes, refused("the signature was made for another version")} << false;
}

// The file is properly signed in every row, with the right key and name. Only the version offered
// and the one in the trusted comment vary, so a refusal can come from nothing else.
void TestUpdateDownload::noRollback() {
    QFETCH(QString, offered);
    QFETCH(QString, trustedComment);
    QFETCH(QStringList, shown);
    QFETCH(bool, completed);

    UpgraderFixture f(m_keys->publicKey());
    f.upgrader->ShowMessages = AutoUpgrader::ManualMessages;
    const QByteArray release = f.programBytes + QByteArray("\nsome release\n");
    f.publish(ProgramName, release, m_keys->signWithComment(ProgramName, release, trustedComment));
    f.publishInfo(infoFile(offered, {f.address(ProgramName)}));
    f.dialogs.answers = {true};

    f.upgrader->CheckUpdate();
    // A check ends in one of two ways: the wizard stays open and completed, or the updater goes
    // idle after a refusal or without an update. CheckUpdate() makes it busy at once, so the
    // second condition does not hold too early.
    QTRY_VERIFY((f.upgrader->wizard() && f.upgrader->wizard()->isCompleted()) ||
                !f.upgrader->isBusy());

    QCOMPARE(f.dialogs.shown(), shown);
    QCOMPARE(f.upgrader->wizard() != nullptr, completed);
    // A refused file is deleted. An accepted one waits beside the program, which is itself
    // untouched until OK is clicked.
    QCOMPARE(tempFiles(f.folder),
             completed ? QStringList{ProgramName + QStringLiteral(".uTMP")} : QStringList{});
    QCOMPARE(fileBytes(f.program()), f.programBytes);
}

// Only the information file is published, so both listed files are answered with 404 and the user
// is asked about each in turn.
void TestUpdateDownload::skippingEveryFileStillCompletes() {
    UpgraderFixture f(m_keys->publicKey());
    f.upgrader->ShowMessages = AutoUpgrader::ManualMessages;
    f.publishInfo(
        infoFile(Newer, {f.address(ProgramName), f.address(QStringLiteral("notes.txt"))}));
    // Yes to the update, then yes to skipping the program and yes to skipping notes.txt.
    f.dialogs.answers = {true, true, true};
    QSignalSpy handOver(f.upgrader.get(), &AutoUpgrader::handOverStarted);

    f.upgrader->CheckUpdate();
    QTRY_VERIFY(f.upgrader->wizard() && f.upgrader->wizard()->isCompleted());
    QCOMPARE(f.dialogs.shown(), (QStringList{AskNoNotes, skipQuestion(ProgramName, 404),
                                             skipQuestion(QStringLiteral("notes.txt"), 404)}));
    QCOMPARE(tempFiles(f.folder), QStringList{});

    // The hand-over has nothing to replace and only restarts the program.
    f.upgrader->wizard()->findChild<QPushButton *>(QStringLiteral("NextButton"))->click();
    QCOMPARE(handOver.count(), 1);
    QTRY_COMPARE(f.events(), QStringLiteral("started /afterupgrade0\n"));
    QCOMPARE(fileBytes(f.program()), f.programBytes);
}

void TestUpdateDownload::writeFailureDeletesTheFiles_data() {
    QTest::addColumn<bool>("fullDisk");
    // Filling a disk needs a small file system of its own, which only root can mount.
    QTest::newRow("full disk") << true;
    // The file size limit binds every user, root included.
    QTest::newRow("file size limit") << false;
}

// Lets the second of two files fail while it is being written. The first one is small, already
// complete and verified by then, and must go as well.
void TestUpdateDownload::writeFailureDeletesTheFiles() {
    QFETCH(bool, fullDisk);
    // Declared before the disk mounted on it: locals are destroyed in reverse order, so the folder
    // is removed last.
    QTemporaryDir programFolder;
    std::optional<TinyTmpfs> smallDisk;
    // 1 MiB, more than either the 256 KiB left on the small disk or the 256 KiB file size limit.
    const QByteArray big(1024 * 1024, 'b');
    if (fullDisk) {
        // Room for the program (larger in an instrumented build) and a small file, never for
        // the big one.
        const qint64 programSize = QFileInfo(QStringLiteral(VANTIRO_FAKE_PROGRAM)).size();
        // The division rounds down, so at most 256 KiB stay free. With a program of 100000 bytes
        // the disk gets 97 + 256 = 353 KiB, or 361472 bytes, which leaves 261472 bytes. The check
        // below keeps this true if the numbers are changed.
        const qint64 diskKiB = programSize / 1024 + 256;
        QVERIFY2(diskKiB * 1024 < programSize + big.size(), "the big file would fit");
        smallDisk.emplace(programFolder.path(), "size=" + QByteArray::number(diskKiB) + "k");
        if (!smallDisk->isMounted())
            QSKIP(qPrintable(smallDisk->error()));
    }

    // Comes after the mount, so that the program and the downloads beside it land on the small
    // disk.
    UpgraderFixture f(m_keys->publicKey(), programFolder.path());
    f.upgrader->ShowMessages = AutoUpgrader::ManualMessages;
    // Makes sure that the program itself was written whole before the space or the limit is put to
    // the test.
    QVERIFY(fileBytes(f.program()) == f.programBytes);
    std::optional<FileSizeLimit> sizeLimit;
    if (!fullDisk) {
        // Set only now, because the fixture has to write the program first, and that may be larger
        // than 256 KiB.
        sizeLimit.emplace(256 * 1024);
        QVERIFY(sizeLimit->isSet());
    }
    const QByteArray small = "small";
    f.publish(QStringLiteral("small.txt"), small, m_keys->sign(QStringLiteral("small.txt"), small));
    f.publish(QStringLiteral("big.bin"), big, m_keys->sign(QStringLiteral("big.bin"), big));
    f.publishInfo(infoFile(
        Newer, {f.address(QStringLiteral("small.txt")), f.address(QStringLiteral("big.bin"))}));
    f.dialogs.answers = {true};

    f.upgrader->CheckUpdate();
    // Two boxes: the question and the failure.
    QTRY_VERIFY(f.dialogs.boxes.size() == 2 && !f.upgrader->isBusy());
    QCOMPARE(f.dialogs.boxes.last().caption, WizardCaption);
    // The text names the temporary file with its full path. Only its start is compared, since the
    // system's reason follows and differs between the rows.
    QVERIFY2(f.dialogs.boxes.last().text.startsWith(
                 QStringLiteral("The update of Vantiro Viewer failed: \"%1\" could not be written")
                     .arg(f.path(QStringLiteral("big.bin.uTMP")))),
             qPrintable(f.dialogs.boxes.last().text));
    // The system's reason, not Qt's "Unknown error".
    QVERIFY2(f.dialogs.boxes.last().text.contains(fullDisk
                                                      ? QStringLiteral("(No space left on device)")
                                                      : QStringLiteral("(File too large)")),
             qPrintable(f.dialogs.boxes.last().text));
    QCOMPARE(tempFiles(f.folder), QStringList{});
    QCOMPARE(visibleWizards(), 0);
}

// There is no row for the Cancel button after completion, because it is disabled then.
void TestUpdateDownload::cancel_data() {
    QTest::addColumn<bool>("afterCompletion");
    QTest::addColumn<QString>("how");

    QTest::newRow("download, Cancel button") << false << "cancel";
    QTest::newRow("download, close box") << false << "close";
    QTest::newRow("completed, close box") << true << "close";
}

// Asks to cancel twice in the same update. The first request is answered with no and must change
// nothing, the second with yes and must undo everything.
void TestUpdateDownload::cancel() {
    QFETCH(bool, afterCompletion);
    QFETCH(QString, how);

    UpgraderFixture f(m_keys->publicKey());
    const QByteArray newProgram = f.programBytes + QByteArray("\nnew version\n");
    const QByteArray notes = "notes";
    f.publish(ProgramName, newProgram, m_keys->sign(ProgramName, newProgram));
    if (afterCompletion)
        f.publish(QStringLiteral("notes.txt"), notes,
                  m_keys->sign(QStringLiteral("notes.txt"), notes));
    else // the second file never comes: the download waits
        f.server.script("/desktop/v01/notes.txt", LoopbackHttpServer::Script{{}, false});
    f.publishInfo(
        infoFile(Newer, {f.address(ProgramName), f.address(QStringLiteral("notes.txt"))}));
    f.dialogs.answers = {true, false, true}; // update: yes; abort: no, then yes
    QSignalSpy handOver(f.upgrader.get(), &AutoUpgrader::handOverStarted);

    f.upgrader->CheckUpdate();
    // A request for notes.txt means that the program and its signature are done, as the files are
    // fetched one after the other. From then on the download stands still and the state can be
    // compared.
    if (afterCompletion)
        QTRY_VERIFY(f.upgrader->wizard() && f.upgrader->wizard()->isCompleted());
    else
        QTRY_VERIFY(
            f.requestLines().contains(QStringLiteral("GET /desktop/v01/notes.txt HTTP/1.1")));
    // In the order of the names. While notes.txt is awaited, its temporary file does not exist
    // yet, although its request is out.
    const QStringList downloaded =
        afterCompletion
            ? QStringList{QStringLiteral("notes.txt.uTMP"), ProgramName + QStringLiteral(".uTMP")}
            : QStringList{ProgramName + QStringLiteral(".uTMP")};
    QCOMPARE(tempFiles(f.folder), downloaded);
    // Becomes null when the wizard is deleted. The updater forgets the wizard at once, but the
    // object itself goes later, from the event loop, which is awaited below.
    const QPointer<UpdateWizard> wizard = f.upgrader->wizard();
    // Either way the question is asked and answered before the call returns, so the checks after
    // it need no waiting.
    auto requestCancel = [&] {
        if (how == QLatin1String("cancel"))
            wizard->findChild<QPushButton *>(QStringLiteral("CancelButton"))->click();
        else
            wizard->close();
    };

    // No: the update goes on.
    requestCancel();
    QCOMPARE(f.dialogs.shown(), (QStringList{AskNoNotes, Abort}));
    QCOMPARE(f.dialogs.boxes.last().icon, UpdateBox::Icon::Question);
    QCOMPARE(f.dialogs.boxes.last().buttons,
             (QStringList{QStringLiteral("&Yes"), QStringLiteral("&No")}));
    QVERIFY(f.upgrader->isBusy());
    QVERIFY(wizard->isVisible());
    QCOMPARE(tempFiles(f.folder).size(), afterCompletion ? 2 : 1);

    // Yes: abandoned, every downloaded file deleted, nothing handed over.
    requestCancel();
    QCOMPARE(f.dialogs.shown(), (QStringList{AskNoNotes, Abort, Abort}));
    QVERIFY(!f.upgrader->isBusy());
    QCOMPARE(f.upgrader->wizard(), nullptr);
    QCOMPARE(visibleWizards(), 0);
    QCOMPARE(tempFiles(f.folder), QStringList{});
    QCOMPARE(handOver.count(), 0);
    QTRY_VERIFY(wizard.isNull());
    if (!afterCompletion) // the request in flight was dropped
        QTRY_COMPARE(f.server.closedConnections, f.server.requests.size());
    QCOMPARE(QDir(f.tempDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{});
}

// The placeholders are filled in by the test: %1 is the path of a named pipe, %2 the port of the
// service, %3 the port of a second server.
void TestUpdateDownload::listedFilesComeFromTheService_data() {
    QTest::addColumn<QString>("address");
    QTest::newRow("local file") << "file:///etc/passwd";
    // Opened, it would hold the whole program in open().
    QTest::newRow("named pipe") << "file://%1";
    // This row and the next two differ from the service in one part of the address each: host,
    // port or scheme.
    QTest::newRow("other host") << "http://127.0.0.2:%2/desktop/v01/vantiro-viewer";
    QTest::newRow("other port") << "http://127.0.0.1:%3/desktop/v01/vantiro-viewer";
    QTest::newRow("other scheme") << "ftp://127.0.0.1:%2/desktop/v01/vantiro-viewer";
    QTest::newRow("no host") << "/desktop/v01/vantiro-viewer";
}

// An information file may list only files of the service that published it: anything else
// ends the check before anything is fetched or written.
void TestUpdateDownload::listedFilesComeFromTheService() {
    QFETCH(QString, address);
    UpgraderFixture f(m_keys->publicKey());
    f.upgrader->ShowMessages = AutoUpgrader::ManualMessages;
    const QString pipe = f.tempDir.filePath(QStringLiteral("pipe"));
    // Opening a pipe to read waits until someone opens it to write, and nobody does so here. If
    // the address were opened, the test would hang instead of passing by chance.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // A server that really listens, so a request to the other port would be recorded rather than
    // just fail.
    LoopbackHttpServer otherPort;
    address = address.replace(QStringLiteral("%1"), pipe)
                  .replace(QStringLiteral("%2"), QString::number(f.server.port()))
                  .replace(QStringLiteral("%3"), QString::number(otherPort.port()));
    // The address to refuse comes second, after one that is allowed. That neither is requested
    // shows that the whole list is checked before the first download.
    f.publishInfo(infoFile(Newer, {f.address(QStringLiteral("notes.txt")), address}));
    f.dialogs.answers = {true};

    f.upgrader->CheckUpdate();
    QTRY_VERIFY(!f.upgrader->isBusy());

    // The yes queued above is not used: the list is refused before the user is asked about the
    // update.
    QCOMPARE(f.dialogs.shown(),
             QStringList{failed(QStringLiteral("the update information lists a file outside "
                                               "the service: \"%1\"")
                                    .arg(address))});
    QCOMPARE(f.requestLines(), QStringList{"GET " + QString::fromLatin1(InfoPath) + " HTTP/1.1"});
    QCOMPARE(otherPort.requests, QList<QByteArray>{});
    QCOMPARE(tempFiles(f.folder), QStringList{});
    QCOMPARE(visibleWizards(), 0);
}

void TestUpdateDownload::transfersEndInTime_data() {
    QTest::addColumn<QString>("stalled");
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<QStringList>("shown");

    // The caption and the text as the fixture reports a box, with the name of the file that did
    // not arrive.
    const auto timedOut = [](const QString &name) {
        return WizardCaption + QStringLiteral(" | The server did not send %1 in time.\n\nPlease "
                                              "try to upgrade this software again later.")
                                   .arg(name);
    };
    QTest::newRow("information file")
        << "updater.info" << false << QStringList{timedOut("updater.info")};
    // A check that the user did not start stays silent when the information file does not arrive.
    QTest::newRow("information file, automatic check") << "updater.info" << true << QStringList{};
    QTest::newRow("listed file") << ProgramName << false
                                 << QStringList{AskNoNotes, timedOut(ProgramName)};
    QTest::newRow("signature") << ProgramName + ".minisig" << false
                               << QStringList{AskNoNotes, timedOut(ProgramName + ".minisig")};
}

// A server that starts an answer and never ends it does not keep a check running: the
// transfer ends after its time, as a lost connection does, with a box that says why.
void TestUpdateDownload::transfersEndInTime() {
    QFETCH(QString, stalled);
    QFETCH(bool, automatic);
    QFETCH(QStringList, shown);

    UpgraderFixture f(m_keys->publicKey());
    f.upgrader->ShowMessages =
        automatic ? AutoUpgrader::StartUpMessages : AutoUpgrader::ManualMessages;
    // Both times are cut short, so that whichever applies to the stalled file runs out while the
    // test waits.
    f.upgrader->SmallFileTimeout = 300;
    f.upgrader->FileTimeout = 300;
    const QByteArray newProgram = f.programBytes + QByteArray("\nnew version\n");
    f.publishInfo(infoFile(Newer, {f.address(ProgramName)}));
    f.publish(ProgramName, newProgram, m_keys->sign(ProgramName, newProgram));
    // The header gives no length and the connection stays open after four bytes, so the client
    // cannot take the body for complete. It has to end the transfer itself.
    const LoopbackHttpServer::Script neverEnds{
        {"HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n", "#ver"}, false};
    // Replaces one of the answers published above, so it has to come after them; the others still
    // work and bring the check as far as the stalled file.
    f.server.script(stalled == QLatin1String("updater.info") ? InfoPath
                                                             : "/desktop/v01/" + stalled.toUtf8(),
                    neverEnds);
    f.dialogs.answers = {true};

    if (automatic)
        f.checkAutomatically();
    else
        f.upgrader->CheckUpdate();
    QTRY_VERIFY(!f.upgrader->isBusy());

    QCOMPARE(f.dialogs.shown(), shown);
    QCOMPARE(tempFiles(f.folder), QStringList{});
    QCOMPARE(visibleWizards(), 0);
    // The transfer hangs up.
    QTRY_COMPARE(f.server.closedConnections, f.server.requests.size());
    // The next check starts afresh.
    f.publishInfo(infoFile(Current, {f.address(ProgramName)}));
    // The boxes of the first check are dropped, and messages are switched to manual for the
    // automatic row, so that the list below holds the result of the second check alone.
    f.dialogs.boxes.clear();
    f.upgrader->ShowMessages = AutoUpgrader::ManualMessages;
    f.upgrader->CheckUpdate();
    QTRY_VERIFY(!f.upgrader->isBusy());
    QCOMPARE(f.dialogs.shown(), QStringList{NoUpdate});
}

// With withLength the header already announces a body over the limit; without it, the excess shows
// only as the bytes arrive.
void TestUpdateDownload::transfersAreBounded_data() {
    QTest::addColumn<QString>("large");
    QTest::addColumn<bool>("withLength");
    QTest::newRow("information file") << "updater.info" << false;
    QTest::newRow("information file, declared") << "updater.info" << true;
    QTest::newRow("listed file") << ProgramName << false;
    QTest::newRow("signature") << ProgramName + ".minisig" << false;
}

// A body past its limit ends the transfer as a lost connection, whether declared or not.
void TestUpdateDownload::transfersAreBounded() {
    QFETCH(QString, large);
    QFETCH(bool, withLength);

    UpgraderFixture f(m_keys->publicKey());
    f.upgrader->ShowMessages = AutoUpgrader::ManualMessages;
    f.upgrader->SmallFileLimit = 4096;
    f.upgrader->FileLimit = 64 * 1024;
    // 32 KiB, half the limit for listed files, so that the program itself gets through in the row
    // where its signature is too large.
    const QByteArray newProgram = f.programBytes.left(32 * 1024);
    f.publishInfo(infoFile(Newer, {f.address(ProgramName)}));
    f.publish(ProgramName, newProgram, m_keys->sign(ProgramName, newProgram));
    const bool small = large != ProgramName;
    // One byte over the limit: 4097 bytes for the information file or a signature, 65537 for the
    // program.
    const QByteArray tooLarge((small ? f.upgrader->SmallFileLimit : f.upgrader->FileLimit) + 1,
                              '#');
    f.server.script(large == QLatin1String("updater.info") ? InfoPath
                                                           : "/desktop/v01/" + large.toUtf8(),
                    LoopbackHttpServer::response("HTTP/1.1 200 OK", {}, tooLarge, withLength));
    f.dialogs.answers = {true};

    f.upgrader->CheckUpdate();
    QTRY_VERIFY(!f.upgrader->isBusy());

    // If the information file is the one that is too large, the check ends before there is
    // anything to ask. In the other rows the question comes first.
    QStringList shown{ConnectionLost};
    if (large != QLatin1String("updater.info"))
        shown.prepend(AskNoNotes);
    QCOMPARE(f.dialogs.shown(), shown);
    QCOMPARE(tempFiles(f.folder), QStringList{});
    QCOMPARE(visibleWizards(), 0);
}

void TestUpdateDownload::leftoversGoAtStart_data() {
    QTest::addColumn<bool>("selfReplacement");
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<bool>("removed");
    QTest::newRow("a program that replaces itself") << true << "" << true;
    // The package manager's folder is not the program's to tidy.
    QTest::newRow("a package's program") << false << "" << false;
    QTest::newRow("during a check") << true << "check" << false;
    // Another copy (another session) downloads, or its hand-over helper runs.
    QTest::newRow("while another copy updates") << true << "other copy" << false;
}

// Puts down what an interrupted update could leave, calls removeLeftovers() in different
// situations, and compares what is still there. The program and notes.txt, a finished file without
// a temporary suffix, must survive in all of them.
void TestUpdateDownload::leftoversGoAtStart() {
    QFETCH(bool, selfReplacement);
    QFETCH(QString, meanwhile);
    QFETCH(bool, removed);

    UpgraderFixture f(m_keys->publicKey(), {}, selfReplacement);
    // Both suffixes count as leftovers, and also for files other than the program.
    const QStringList leftovers{ProgramName + ".uTMP", ProgramName + ".uBAK", "notes.txt.uTMP"};
    for (const QString &name : leftovers)
        QVERIFY(writeBytes(f.path(name), "part of a download"));
    QVERIFY(writeBytes(f.path(QStringLiteral("notes.txt")), "notes"));
    QVERIFY(QDir(f.tempDir.path()).mkdir(QStringLiteral("vantiro-update-a1B2c3")));
    if (meanwhile == QLatin1String("check")) {
        // The server takes the request and sends nothing, so the check is still running when the
        // leftovers are looked at.
        f.server.script(InfoPath, LoopbackHttpServer::Script{{}, false});
        f.upgrader->CheckUpdate();
        QVERIFY(f.upgrader->isBusy());
    }
    std::optional<UpdateFolderLock> otherCopy;
    if (meanwhile == QLatin1String("other copy")) {
        // Held until the end of the test, as another running copy would hold it. The lock is on
        // the program's folder, so it protects the files there, but not the helper's folders in
        // the temporary directory.
        otherCopy.emplace(f.folder, UpdateFolderLock::Kind::Shared);
        QVERIFY(otherCopy->isHeld());
    }

    f.upgrader->removeLeftovers();

    QStringList expected{QStringLiteral("notes.txt"), ProgramName};
    if (!removed)
        expected << leftovers;
    // Both lists are sorted, so the comparison does not depend on the order in which the names
    // were put together or listed.
    expected.sort();
    QStringList files = QDir(f.folder).entryList(QDir::Files);
    files.sort();
    QCOMPARE(files, expected);
    // The helper's folders go in any case: nothing of a running check is there.
    QCOMPARE(QDir(f.tempDir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{});
}

VANTIRO_TEST_CLASS(TestUpdateDownload)

#include "TestUpdateDownload.moc"
