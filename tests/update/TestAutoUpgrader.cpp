/*
 * Tests the update checker from the information file to the restarted program, with real HTTP,
 * files and processes on this machine. A test builds a Fixture, scripts what the loopback server
 * answers, queues the answers to the questions, starts a check and waits until the checker is idle
 * or its wizard is complete. It then compares the recorded boxes, the requests the server saw and
 * the files left in the program's folder. The key pair made in initTestCase() is shared by the
 * tests and signs what they publish.
 */
#include "UpdateTests.h"

#include "BrowserRecorder.h"
#include "FileSizeLimit.h"
#include "LoopbackHttpServer.h"
#include "MinisignKeys.h"
#include "TinyTmpfs.h"
#include "UnwritablePath.h"
#include "UpdateDialogsRecorder.h"
#include "service/NetworkHttpTransport.h"
#include "update/AutoUpgrader.h"
#include "update/UpdateWizard.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>
#include <sys/stat.h>

namespace {

// Used both as the installed program's file name and as the name of a published file, so a
// download of that name is a replacement for the program itself.
const QString ProgramName = QStringLiteral("vantiro-viewer");
const QByteArray InfoPath = "/desktop/updater.info";
const QString Current = QStringLiteral("0.1.05020101");
// Has the same text as MinisignKeys::DefaultVersion, which sign() puts into the trusted comments.
// Change the two together, or the signatures name another release than the one the information
// file offers.
const QString Newer = QStringLiteral("0.1.05020101.1");

// Stays above the texts built from it: the constants of one file are initialised in the order they
// are defined, so a later definition would be concatenated before it has a value.
const QString WizardCaption = QStringLiteral("Application update wizard");
// This and the texts below have the "caption | text" form that UpdateDialogsRecorder::shown()
// returns, so that one comparison covers the caption, the wording and the order of the boxes.
const QString AskNoNotes =
    WizardCaption + QStringLiteral(" | A newer version of [b]Vantiro Viewer[] was "
                                   "released.\n\nDo you want to update your version with "
                                   "the latest one?");
const QString NoUpdate = WizardCaption + QStringLiteral(" | Newer version not found. You actually "
                                                        "are\nusing most recent version of this "
                                                        "program.");
const QString MissingInfo = WizardCaption + QStringLiteral(" | File which contains upgrade "
                                                           "information was not found on "
                                                           "developer's site.");
const QString ConnectionLost = WizardCaption + QStringLiteral(" | Connection with remote server "
                                                              "lost.\n\nPlease restore connection "
                                                              "and try to\nupgrade this software "
                                                              "again later.");
const QString HostUnreachable = QStringLiteral("Vantiro Viewer | Software update failed. Error Id: "
                                               "1x001. Please try again later.");
const QString Abort = QStringLiteral("Vantiro Viewer | The update is not completed.\nWould you "
                                     "like to abort upgrading?");

// The status is part of the caption: 404 gives "Error #404 | File ...". The name is filled in
// last, so a percent sign in it is not taken for a placeholder.
QString skipQuestion(const QString &name, int status) {
    return QStringLiteral("Error #%1 | File %2 not found or inaccessible.\n\nTry to skip this "
                          "file and continue upgrade?")
        .arg(status)
        .arg(name);
}

// The arg() call belongs to the literal alone, not to the caption. A "%1" inside reason survives,
// since replaced text is not searched again; the row for an address without a file name relies on
// this.
QString failed(const QString &reason) {
    return WizardCaption + QStringLiteral(" | The update of Vantiro Viewer failed: %1.\n\nNothing "
                                          "was installed; this version keeps running.")
                               .arg(reason);
}

LoopbackHttpServer::Script okResponse(const QByteArray &body) {
    return LoopbackHttpServer::response("HTTP/1.1 200 OK",
                                        {"Content-Type: application/octet-stream"}, body);
}

// A body that ends before its declared length: the connection broke.
LoopbackHttpServer::Script brokenResponse(const QByteArray &body) {
    // Declares 1000 bytes more than are sent: a body of 200 bytes announces 1200, so the client is
    // still waiting for data when the connection ends.
    return LoopbackHttpServer::response(
        "HTTP/1.1 200 OK", {"Content-Length: " + QByteArray::number(body.size() + 1000)}, body);
}

QByteArray infoFile(const QString &version, const QStringList &addresses,
                    const QString &message = {}, const QString &method = {}) {
    QByteArray body = "[Vantiro Viewer]\r\n#version=" + version.toLatin1() + "\r\n";
    if (!addresses.isEmpty())
        body += "#url=" + addresses.at(0).toLatin1() + "\r\n";
    if (addresses.size() > 1)
        body += "#url0=" + addresses.at(1).toLatin1() + "\r\n";
    if (!message.isEmpty())
        body += "#message={" + message.toLatin1() + "}\r\n";
    if (!method.isEmpty())
        body += "#method=" + method.toLatin1() + "\r\n";
    return body;
}

// Finds the downloads that still have their temporary name. entryList() sorts by name, so expected
// lists have to be written in that order, "notes.txt.uTMP" before "vantiro-viewer.uTMP".
QStringList tempFiles(const QString &folder) {
    return QDir(folder).entryList({QStringLiteral("*.uTMP")}, QDir::Files | QDir::Hidden);
}

// Keeps the permission bits and drops the file type, so a regular file gives a value such as 0600.
// A path that cannot be read gives -1, which equals no mode and so fails a comparison.
int modeOf(const QString &path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Looks at the application's windows rather than at AutoUpgrader::wizard(), because that pointer
// may already be null while a window is still on the screen.
int visibleWizards() {
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qobject_cast<UpdateWizard *>(widget) && widget->isVisible())
            ++count;
    return count;
}

// The id of a process that has ended: the hand-over helper has no program to wait for.
qint64 endedProcess() {
    QProcess process;
    process.start(QStringLiteral("/bin/true"), {});
    process.waitForStarted();
    // The id has to be read between start and finish, because QProcess reports 0 once the process
    // has ended. Waiting for the finish also reaps the process, so no zombie keeps the id in use.
    const qint64 id = process.processId();
    process.waitForFinished();
    return id;
}

// The checker with real parts: the real transport against a loopback server, a program
// folder holding the stand-in program, a temporary folder for the hand-over, and recorders
// for the boxes and the browser.
struct Fixture {
    // An empty programFolder means the fixture's own temporary folder; a caller passes another one
    // to put the program on a special disk. The program file is written before the checker is
    // created.
    explicit Fixture(const QByteArray &publicKey, const QString &programFolder = {},
                     bool selfReplacement = true) {
        folder = programFolder.isEmpty() ? programDir.path() : programFolder;
        programBytes = fileBytes(QStringLiteral(VANTIRO_FAKE_PROGRAM));
        writeBytes(program(), programBytes);
        // Gives mode 0750. The execute bits let the program be restarted, and
        // downloadVerifyAndHandOver() looks for this same mode on the replaced file.
        QFile::setPermissions(program(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                             QFileDevice::ExeGroup);
        // The lambda reads the fixture's online flag at each call, so a test can go offline after
        // construction. It holds the fixture's address, so the fixture must stay where it was
        // built.
        upgrader = std::make_unique<AutoUpgrader>(
            AutoUpgrader::Parts{transport, dialogs, browser, program(), publicKey, tempDir.path(),
                                [this](std::function<void(bool)> answer) { answer(online); },
                                endedProcess(), selfReplacement});
        upgrader->InfoFileURL = server.url(InfoPath).toString();
        // Long enough that the timer does not fire by itself in a quick test; the tests call
        // autoCheckTimerTimeout() directly and compare the interval with this number.
        upgrader->AutoCheckDelay = 15000;
    }

    QString program() const { return QDir(folder).filePath(ProgramName); }
    QString path(const QString &name) const { return QDir(folder).filePath(name); }
    QString address(const QString &name) const {
        return server.url("/desktop/v01/" + name.toUtf8()).toString();
    }
    void publishInfo(const QByteArray &body) { server.script(InfoPath, okResponse(body)); }
    // A null signature scripts nothing for the ".minisig" address, which the tests use for a
    // signature that answers with status 404. An empty but non-null array would be published as an
    // empty file instead.
    void publish(const QString &name, const QByteArray &content, const QByteArray &signature) {
        server.script("/desktop/v01/" + name.toUtf8(), okResponse(content));
        if (!signature.isNull())
            server.script("/desktop/v01/" + name.toUtf8() + ".minisig", okResponse(signature));
    }
    // Reduces the requests to their first lines, in the order they arrived, such as "GET
    // /desktop/updater.info HTTP/1.1".
    QStringList requestLines() const {
        QStringList lines;
        for (const QByteArray &request : server.requests)
            lines << QString::fromLatin1(request.left(request.indexOf("\r\n")));
        return lines;
    }
    // Plays the timer firing without the wait. Automatic checking has to be switched on first, as
    // the timeout does nothing while it is off.
    void checkAutomatically() {
        upgrader->setAutoCheck(true);
        upgrader->autoCheckTimerTimeout();
    }
    QString events() const {
        return QString::fromUtf8(fileBytes(path(QStringLiteral("events.txt"))));
    }

    LoopbackHttpServer server;
    NetworkHttpTransport transport;
    UpdateDialogsRecorder dialogs;
    BrowserRecorder browser;
    QTemporaryDir programDir;
    QTemporaryDir tempDir;
    QString folder;
    QByteArray programBytes;
    bool online = true;
    // Declared last and therefore destroyed first, while the server, the transport and the
    // recorders it was given still exist. Keep new members that the checker uses above it.
    std::unique_ptr<AutoUpgrader> upgrader;
};

} // namespace

// A new test has to be declared as a private slot here for QTest to run it, and a slot with the
// suffix _data supplies its rows. As the class is defined in a .cpp file, its moc output is
// included at the end.
class TestAutoUpgrader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void whatIsShown_data();
    void whatIsShown();
    void question_data();
    void question();
    void noUpdate_data();
    void noUpdate();
    void downloadVerifyAndHandOver();
    void downloadFailures_data();
    void downloadFailures();
    void skippingEveryFileStillCompletes();
    void writeFailureDeletesTheFiles_data();
    void writeFailureDeletesTheFiles();
    void cancel_data();
    void cancel();
    void methodTwoOpensTheBrowser();
    void methodOneRunsTheSetupProgram();
    void systemWideInstallUsesThePackageManager_data();
    void systemWideInstallUsesThePackageManager();
    void checkWhileBusyIsIgnored();
    void automaticChecking();
    void hostUnreachableRepeatsAutomaticChecks_data();
    void hostUnreachableRepeatsAutomaticChecks();
    void handOverFailureKeepsTheProgramRunning();

private:
    // Made once for the whole class, since each pair costs a run of an external tool. MinisignKeys
    // puts each signature into a folder of its own, so the tests can share the object.
    std::unique_ptr<MinisignKeys> m_keys;
};

void TestAutoUpgrader::initTestCase() {
    m_keys = std::make_unique<MinisignKeys>();
    // A skip in initTestCase() skips the tests of the class, so a machine without the tool reports
    // them as skipped and not as failed.
    if (!m_keys->isValid())
        QSKIP(qPrintable(m_keys->error()));
}

void TestAutoUpgrader::whatIsShown_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("messages");
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<QStringList>("shown");

    // One situation with the boxes expected in two runs: an automatic check with ShowMessages at
    // 9, and a user's check with it at 59. An empty list means that the check has to stay silent.
    struct Row {
        const char *situation;
        QStringList automatic9;
        QStringList manual59;
    };
    const QList<Row> rows{
        {"newer version", {AskNoNotes}, {AskNoNotes}},
        {"no newer version", {}, {NoUpdate}},
        {"information file not found", {}, {MissingInfo}},
        {"host unreachable", {HostUnreachable}, {HostUnreachable}},
        {"connection lost", {}, {ConnectionLost}},
        {"a listed file fails",
         {AskNoNotes, skipQuestion(ProgramName, 404)},
         {AskNoNotes, skipQuestion(ProgramName, 404)}},
    };
    // Six situations give twelve rows here, and the three rows below make fifteen.
    for (const Row &row : rows) {
        QTest::addRow("%s, automatic, set 9", row.situation)
            << row.situation << 9 << true << row.automatic9;
        QTest::addRow("%s, user, set 59", row.situation)
            << row.situation << 59 << false << row.manual59;
    }
    // An automatic check after a manual one has set 59, and still says nothing of no update.
    QTest::newRow("no newer version, automatic, set 59")
        << "no newer version" << 59 << true << QStringList{};
    // With 9 the same automatic check shows nothing, so for this box and the next it is
    // ShowMessages that decides. The box for no newer version depends on who started the check as
    // well.
    QTest::newRow("information file not found, automatic, set 59")
        << "information file not found" << 59 << true << QStringList{MissingInfo};
    QTest::newRow("connection lost, automatic, set 59")
        << "connection lost" << 59 << true << QStringList{ConnectionLost};
}

void TestAutoUpgrader::whatIsShown() {
    QFETCH(QString, situation);
    QFETCH(int, messages);
    QFETCH(bool, automatic);
    QFETCH(QStringList, shown);

    Fixture f(m_keys->publicKey());
    f.upgrader->ShowMessages = quint8(messages);
    // "information file not found" has no branch: nothing is scripted for InfoPath, and the
    // server's answer for an unknown path is what the row needs. In "newer version" no answer is
    // queued, so the recorder says no and the check ends at the question.
    if (situation == QLatin1String("newer version")) {
        f.publishInfo(infoFile(Newer, {f.address(ProgramName)}));
    } else if (situation == QLatin1String("no newer version")) {
        f.publishInfo(infoFile(Current, {f.address(ProgramName)}));
    } else if (situation == QLatin1String("host unreachable")) {
        f.upgrader->InfoFileURL = QStringLiteral("http://127.0.0.1:%1/desktop/updater.info")
                                      .arg(LoopbackHttpServer::closedPort());
    } else if (situation == QLatin1String("connection lost")) {
        f.server.script(InfoPath, brokenResponse(infoFile(Newer, {f.address(ProgramName)})));
    } else if (situation == QLatin1String("a listed file fails")) {
        // The information file lists the program, but the program is not published, so its
        // download meets status 404 and leads to the skip question.
        f.publishInfo(infoFile(Newer, {f.address(ProgramName)}));
        f.dialogs.answers = {true, false}; // update: yes; skip the file: no
    }

    if (automatic)
        f.checkAutomatically();
    else
        f.upgrader->CheckUpdate();
    // The check has to be under way when the call returns. If it were not, the wait below would
    // succeed at once and the comparisons would look at a check that never ran.
    QVERIFY(f.upgrader->isBusy());
    QCOMPARE(f.upgrader->isAutomatic(), automatic);
    QTRY_VERIFY(!f.upgrader->isBusy());

    QCOMPARE(f.dialogs.shown(), shown);
    if (situation == QLatin1String("host unreachable")) {
        QCOMPARE(f.dialogs.modeless.size(), 1); // leaves the program usable
        QCOMPARE(f.dialogs.modeless.first().icon, UpdateBox::Icon::Warning);
    } else {
        QCOMPARE(f.dialogs.modeless.size(), 0);
    }
    QCOMPARE(tempFiles(f.folder), QStringList{});
    QCOMPARE(visibleWizards(), 0);
    QCOMPARE(fileBytes(f.program()), f.programBytes);
}

void TestAutoUpgrader::question_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");

    QTest::newRow("without release notes")
        << ""
        << "A newer version of [b]Vantiro Viewer[] was released.\n\nDo you want to update "
           "your version with the latest one?";
    // The notes leave a colour open, so the expected text closes them with "[DEF]" to keep the
    // colour out of the question that follows. Their own CRLF stays unchanged.
    QTest::newRow("with release notes")
        << "[B]Fixed:[NAVY] tray\r\nicon"
        << "A newer version of [b]Vantiro Viewer[] was released.\n\n[B]Fixed:[NAVY] tray\r\n"
           "icon[DEF]\n\nDo you want to update your version with the latest one?";
}

// No answer is queued, so the recorder returns false, which stands for the second button, "Later".
void TestAutoUpgrader::question() {
    QFETCH(QString, message);
    QFETCH(QString, text);

    Fixture f(m_keys->publicKey());
    f.publishInfo(infoFile(Newer, {f.address(ProgramName)}, message));
    f.upgrader->CheckUpdate();
    QTRY_VERIFY(!f.upgrader->isBusy());

    QCOMPARE(f.dialogs.boxes.size(), 1);
    const UpdateBox box = f.dialogs.boxes.first();
    QCOMPARE(box.caption, WizardCaption);
    QCOMPARE(box.icon, UpdateBox::Icon::Update);
    QCOMPARE(box.text, text);
    // The outer parentheses are needed: without them the preprocessor would split the macro's
    // arguments at the comma inside the braces.
    QCOMPARE(box.buttons, (QStringList{QStringLiteral("&Yes"), QStringLiteral("&Later")}));
    // "Later" leaves no trace.
    QCOMPARE(f.requestLines(), QStringList{QStringLiteral("GET /desktop/updater.info HTTP/1.1")});
    QCOMPARE(QDir(f.folder).entryList(QDir::Files), QStringList{ProgramName});
}

void TestAutoUpgrader::noUpdate_data() {
    QTest::addColumn<QByteArray>("info");
    QTest::newRow("same version") << infoFile(Current, {QStringLiteral("http://h/a")});
    // The parts of a version are compared as numbers, so 5020101 equals 05020101 although the
    // texts differ.
    QTest::newRow("equal as numbers")
        << infoFile(QStringLiteral("0.1.5020101"), {QStringLiteral("http://h/a")});
    // The third part decides, 5020100 against 5020101, so the extra ".9" does not make this
    // version newer.
    QTest::newRow("older version")
        << infoFile(QStringLiteral("0.1.05020100.9"), {QStringLiteral("http://h/a")});
    // A newer version alone is not enough: with nothing to download it counts as no update.
    QTest::newRow("newer version without addresses") << infoFile(Newer, {});
    QTest::newRow("no version") << QByteArray("#url=http://h/a\r\n");
    QTest::newRow("empty file") << QByteArray();
}

void TestAutoUpgrader::noUpdate() {
    QFETCH(QByteArray, info);
    Fixture f(m_keys->publicKey());
    f.upgrader->ShowMessages = AutoUpgrader::ManualMessages;
    f.publishInfo(info);
    f.upgrader->CheckUpdate();
    QTRY_VERIFY(!f.upgrader->isBusy());
    QCOMPARE(f.dialogs.shown(), QStringList{NoUpdate});
    // The one request is for the information file; the addresses in it are not contacted.
    QCOMPARE(f.requestLines().size(), 1);
}

void TestAutoUpgrader::downloadVerifyAndHandOver() {
    Fixture f(m_keys->publicKey());
    // Bytes appended to an executable are ignored when it is loaded, so the new program differs in
    // content yet can still start and write its line to events.txt.
    const QByteArray newProgram = f.programBytes + QByteArray("\nnew version\n");
    const QByteArray notes = QByteArray("release notes\n").repeated(2000);
    f.publishInfo(
        infoFile(Newer, {f.address(ProgramName), f.address(QStringLiteral("notes.txt"))}));
    f.publish(ProgramName, newProgram, m_keys->sign(ProgramName, newProgram));
    f.publish(QStringLiteral("notes.txt"), notes, m_keys->sign(QStringLiteral("notes.txt"), notes));
    f.dialogs.answers = {true};
    // Created before the wizard's button is clicked, because a spy records just the signals sent
    // after its creation.
    QSignalSpy handOver(f.upgrader.get(), &AutoUpgrader::handOverStarted);

    f.upgrader->ShowMessages = AutoUpgrader::ManualMessages;
    f.upgrader->CheckUpdate();
    // The wizard exists only after the question is answered with yes, so the test waits for the
    // pointer first and for completion afterwards.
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
    for (const QByteArray &request : f.server.requests)
        QVERIFY(request.contains("\r\nUser-Agent: Vantiro Viewer update check\r\n"));
    // The information file comes from the server itself, past any cache on the way; the
    // listed files and their signatures are fetched with ordinary caching.
    QVERIFY(f.server.requests.first().contains("\r\nCache-Control: no-cache\r\n"));
    QVERIFY(f.server.requests.first().contains("\r\nPragma: no-cache\r\n"));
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
    // After completion the Cancel button is disabled, but the window's close box still works;
    // cancel() covers that case.
    QVERIFY(!f.upgrader->wizard()
                 ->findChild<QPushButton *>(QStringLiteral("CancelButton"))
                 ->isEnabled());

    // OK: the helper takes over, the program is asked to end.
    f.upgrader->wizard()->findChild<QPushButton *>(QStringLiteral("NextButton"))->click();
    // click() runs the connected slots before it returns, so the signal is checked without a wait.
    QCOMPARE(handOver.count(), 1);
    QVERIFY(!f.upgrader->isBusy());
    QCOMPARE(f.upgrader->wizard(), nullptr);
    // The folder's name ends in a part that changes from run to run, so it is looked up by its
    // prefix.
    const QStringList privateFolders =
        QDir(f.tempDir.path())
            .entryList({QStringLiteral("vantiro-update-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(privateFolders.size(), 1);
    QCOMPARE(modeOf(f.tempDir.filePath(privateFolders.first())), 0700);

    // The helper finds the program ended, puts the new files in place and restarts it.
    QTRY_COMPARE(f.events(), QStringLiteral("started /afterupgrade0\n"));
    // The order matters: the files are compared after the restarted program has written its line,
    // and the restart comes after the replacement. Compared earlier, the old bytes could still be
    // there.
    QCOMPARE(fileBytes(f.program()), newProgram);
    // The download had mode 0600, so 0750 shows that the new file took over the mode of the
    // program it replaced.
    QCOMPARE(modeOf(f.program()), 0750);
    QCOMPARE(fileBytes(f.path(QStringLiteral("notes.txt"))), notes);
    QCOMPARE(tempFiles(f.folder), QStringList{});
}

void TestAutoUpgrader::downloadFailures_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QStringList>("shown");

    const QList<bool> yes{true};
    // The second answer declines to skip the file, which ends the update without a further box.
    QTest::newRow("file not found, not skipped")
        << "first file missing" << QList<bool>{true, false}
        << QStringList{AskNoNotes, skipQuestion(ProgramName, 404)};
    QTest::newRow("connection lost in the second file")
        << "second file broken" << yes << QStringList{AskNoNotes, ConnectionLost};
    QTest::newRow("host unreachable for the second file")
        << "second file unreachable" << yes << QStringList{AskNoNotes, HostUnreachable};
    // A listed file that is missing may be skipped, but a missing signature may not: the expected
    // box is the failure, with no question before it.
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
    // The signature is good for these very bytes, but its trusted comment names vantiro-viewer.
    // Checking the content alone would accept it.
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
    // The "%1" stays in the expected text here, because the server's address is known only at run
    // time; the test fills it in.
    QTest::newRow("address without a file name")
        << "no file name" << yes
        << QStringList{AskNoNotes, failed(QStringLiteral("the address \"%1\" names no file"))};
}

void TestAutoUpgrader::downloadFailures() {
    QFETCH(QString, fault);
    QFETCH(QList<bool>, answers);
    QFETCH(QStringList, shown);

    Fixture f(m_keys->publicKey());
    f.upgrader->ShowMessages = AutoUpgrader::ManualMessages;
    const QByteArray newProgram = f.programBytes + QByteArray("\nnew version\n");
    const QByteArray notes = "release notes\n";
    QString second = f.address(QStringLiteral("notes.txt"));
    // Also serves as a flag: a branch that publishes the second file itself, or wants it absent,
    // clears it, and the common publish() after the branches is then left out. A branch that only
    // needs another signature assigns that instead.
    QByteArray notesSignature = m_keys->sign(QStringLiteral("notes.txt"), notes);
    f.publish(ProgramName, newProgram, m_keys->sign(ProgramName, newProgram));
    // A file left by something else is not handed over either.
    QVERIFY(writeBytes(f.path(QStringLiteral("stale.uTMP")), "stale"));

    if (fault == QLatin1String("first file missing")) {
        // Has to take the place of the good answer that publish() set for the same path above.
        f.server.script("/desktop/v01/" + ProgramName.toUtf8(),
                        LoopbackHttpServer::response("HTTP/1.1 404 Not Found", {}, "gone"));
    } else if (fault == QLatin1String("second file broken")) {
        f.server.script("/desktop/v01/notes.txt", brokenResponse(notes));
        notesSignature = {};
    } else if (fault == QLatin1String("second file unreachable")) {
        // Nothing listens on that port, so the connection is refused; the first file still comes
        // from the working server.
        second = QStringLiteral("http://127.0.0.1:%1/desktop/v01/notes.txt")
                     .arg(LoopbackHttpServer::closedPort());
        notesSignature = {};
    } else if (fault == QLatin1String("no signature")) {
        f.publish(QStringLiteral("notes.txt"), notes, QByteArray());
        notesSignature = {};
    } else if (fault == QLatin1String("signature broken")) {
        // The null signature keeps publish() from scripting the ".minisig" path, which then gets
        // an answer that breaks off.
        f.publish(QStringLiteral("notes.txt"), notes, QByteArray());
        f.server.script("/desktop/v01/notes.txt.minisig", brokenResponse(notesSignature));
        notesSignature = {};
    } else if (fault == QLatin1String("tampered file")) {
        // The signature was made for the original text, so it no longer fits the bytes that the
        // server delivers.
        f.publish(QStringLiteral("notes.txt"), "release notes, changed\n", notesSignature);
        notesSignature = {};
    } else if (fault == QLatin1String("replayed signature")) {
        notesSignature = m_keys->sign(ProgramName, notes);
    } else if (fault == QLatin1String("legacy signature")) {
        notesSignature = m_keys->sign(QStringLiteral("notes.txt"), notes, true);
    } else if (fault == QLatin1String("other key")) {
        // A complete second key pair: its signature is well formed, but it does not belong to the
        // public key that the fixture's checker was given.
        MinisignKeys otherKeys;
        notesSignature = otherKeys.sign(QStringLiteral("notes.txt"), notes);
    } else if (fault == QLatin1String("no file name")) {
        // The address ends in a slash, so no name is left for the downloaded file.
        second = f.server.url("/desktop/v01/").toString();
        shown.last() = shown.last().arg(second);
        notesSignature = {};
    }
    if (!notesSignature.isEmpty())
        f.publish(QStringLiteral("notes.txt"), notes, notesSignature);
    // Published after the branches, since some of them change the second address.
    f.publishInfo(infoFile(Newer, {f.address(ProgramName), second}));
    f.dialogs.answers = answers;
    QSignalSpy handOver(f.upgrader.get(), &AutoUpgrader::handOverStarted);

    f.upgrader->CheckUpdate();
    QTRY_VERIFY(f.dialogs.boxes.size() == shown.size() && !f.upgrader->isBusy());

    QCOMPARE(f.dialogs.shown(), shown);
    // Nothing downloaded is left, nothing handed over, the wizard closed, the program as it was.
    QCOMPARE(tempFiles(f.folder), QStringList{});
    QCOMPARE(handOver.count(), 0);
    QCOMPARE(f.upgrader->wizard(), nullptr);
    QCOMPARE(visibleWizards(), 0);
    QCOMPARE(fileBytes(f.program()), f.programBytes);
    QCOMPARE(QDir(f.tempDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{});

    // The checker is ready for the next check.
    f.upgrader->CheckUpdate();
    // The test ends with this check still running, so the fixture is also destroyed in the middle
    // of a request.
    QVERIFY(f.upgrader->isBusy());
}

void TestAutoUpgrader::skippingEveryFileStillCompletes() {
    Fixture f(m_keys->publicKey());
    f.upgrader->ShowMessages = AutoUpgrader::ManualMessages;
    f.publishInfo(
        infoFile(Newer, {f.address(ProgramName), f.address(QStringLiteral("notes.txt"))}));
    // Yes to the update, then yes to skipping each of the two files, neither of which is
    // published.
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

void TestAutoUpgrader::writeFailureDeletesTheFiles_data() {
    QTest::addColumn<bool>("fullDisk");
    // Filling a disk needs a small file system of its own, which only root can mount.
    QTest::newRow("full disk") << true;
    // The file size limit binds every user, root included.
    QTest::newRow("file size limit") << false;
}

void TestAutoUpgrader::writeFailureDeletesTheFiles() {
    QFETCH(bool, fullDisk);
    // Declared before the small disk and the fixture, and so removed last, after the tmpfs mounted
    // on it is gone.
    QTemporaryDir programFolder;
    std::optional<TinyTmpfs> smallDisk;
    const QByteArray big(1024 * 1024, 'b');
    if (fullDisk) {
        // Room for the program (larger in an instrumented build) and a small file, never for
        // the big one.
        const qint64 programSize = QFileInfo(QStringLiteral(VANTIRO_FAKE_PROGRAM)).size();
        // The program's size plus about 256 KiB. A program of 102400 bytes gives 100 + 256 = 356
        // KiB, or 364544 bytes, while the program and the big file together need 1150976.
        const qint64 diskKiB = programSize / 1024 + 256;
        QVERIFY2(diskKiB * 1024 < programSize + big.size(), "the big file would fit");
        // Mounted before the fixture writes the program, since a mount made later would hide the
        // file written beneath it.
        smallDisk.emplace(programFolder.path(), "size=" + QByteArray::number(diskKiB) + "k");
        if (!smallDisk->isMounted())
            QSKIP(qPrintable(smallDisk->error()));
    }

    Fixture f(m_keys->publicKey(), programFolder.path());
    f.upgrader->ShowMessages = AutoUpgrader::ManualMessages;
    // The fixture does not report a failed write, so a disk too small for the program shows up
    // here and not as a puzzling failure later.
    QVERIFY(fileBytes(f.program()) == f.programBytes);
    std::optional<FileSizeLimit> sizeLimit;
    if (!fullDisk) {
        // Set only after the fixture has written the program, which may itself be larger than the
        // limit. At 262144 bytes it stops the big file of 1048576 and lets the small one through.
        sizeLimit.emplace(256 * 1024);
        QVERIFY(sizeLimit->isSet());
    }
    const QByteArray small = "small";
    // Listed first, so that a complete download already lies in the folder when the second one
    // fails; it has to be deleted as well.
    f.publish(QStringLiteral("small.txt"), small, m_keys->sign(QStringLiteral("small.txt"), small));
    f.publish(QStringLiteral("big.bin"), big, m_keys->sign(QStringLiteral("big.bin"), big));
    f.publishInfo(infoFile(
        Newer, {f.address(QStringLiteral("small.txt")), f.address(QStringLiteral("big.bin"))}));
    f.dialogs.answers = {true};

    f.upgrader->CheckUpdate();
    QTRY_VERIFY(f.dialogs.boxes.size() == 2 && !f.upgrader->isBusy());
    QCOMPARE(f.dialogs.boxes.last().caption, WizardCaption);
    // Just the start is compared, because the reason that follows differs between a full disk and
    // an exceeded file size.
    QVERIFY2(f.dialogs.boxes.last().text.startsWith(
                 QStringLiteral("The update of Vantiro Viewer failed: \"%1\" could not be written")
                     .arg(f.path(QStringLiteral("big.bin.uTMP")))),
             qPrintable(f.dialogs.boxes.last().text));
    QCOMPARE(tempFiles(f.folder), QStringList{});
    QCOMPARE(visibleWizards(), 0);
}

// There is no row for the Cancel button after completion, because it is disabled by then.
void TestAutoUpgrader::cancel_data() {
    QTest::addColumn<bool>("afterCompletion");
    QTest::addColumn<QString>("how");

    QTest::newRow("download, Cancel button") << false << "cancel";
    QTest::newRow("download, close box") << false << "close";
    QTest::newRow("completed, close box") << true << "close";
}

void TestAutoUpgrader::cancel() {
    QFETCH(bool, afterCompletion);
    QFETCH(QString, how);

    Fixture f(m_keys->publicKey());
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
    if (afterCompletion)
        QTRY_VERIFY(f.upgrader->wizard() && f.upgrader->wizard()->isCompleted());
    else
        QTRY_VERIFY(
            f.requestLines().contains(QStringLiteral("GET /desktop/v01/notes.txt HTTP/1.1")));
    // While the second file is awaited, the first is already stored, as the files are fetched one
    // after the other. The names are in the sorted order of tempFiles().
    const QStringList downloaded =
        afterCompletion
            ? QStringList{QStringLiteral("notes.txt.uTMP"), ProgramName + QStringLiteral(".uTMP")}
            : QStringList{ProgramName + QStringLiteral(".uTMP")};
    QCOMPARE(tempFiles(f.folder), downloaded);
    // Becomes null when the window is deleted, which lets the end of the test tell a deleted
    // wizard from one that was merely closed.
    const QPointer<UpdateWizard> wizard = f.upgrader->wizard();
    auto requestCancel = [&] {
        if (how == QLatin1String("cancel"))
            wizard->findChild<QPushButton *>(QStringLiteral("CancelButton"))->click();
        else
            wizard->close();
    };

    // No: the update goes on.
    requestCancel();
    // No wait is needed: the recorder answers inside the click or the close, so the box is already
    // in the list when requestCancel() returns.
    QCOMPARE(f.dialogs.shown(), (QStringList{AskNoNotes, Abort}));
    QCOMPARE(f.dialogs.boxes.last().icon, UpdateBox::Icon::Question);
    QCOMPARE(f.dialogs.boxes.last().buttons,
             (QStringList{QStringLiteral("&Yes"), QStringLiteral("&No")}));
    QVERIFY(f.upgrader->isBusy());
    // After a no the close has to be refused, so the window is still there for the second attempt.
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
    // The checker has already let go of the wizard, but the window itself may be deleted a little
    // later from the event loop, hence the wait.
    QTRY_VERIFY(wizard.isNull());
    if (!afterCompletion) // the request in flight was dropped
        QTRY_COMPARE(f.server.closedConnections, f.server.requests.size());
    QCOMPARE(QDir(f.tempDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{});
}

void TestAutoUpgrader::methodTwoOpensTheBrowser() {
    Fixture f(m_keys->publicKey());
    const QString first = QStringLiteral("https://www.vantiro.com/desktop/download.html");
    f.publishInfo(infoFile(Newer, {first, QStringLiteral("https://www.vantiro.com/other")}, {},
                           QStringLiteral("2")));
    f.dialogs.answers = {true};

    f.upgrader->CheckUpdate();
    QTRY_VERIFY(!f.upgrader->isBusy());
    // With method 2 the first address is handed to the browser and the second is left alone.
    // Nothing is downloaded: the single request below is for the information file.
    QCOMPARE(f.browser.pages, (QList<BrowserRecorder::Page>{{first, true}}));
    QCOMPARE(f.dialogs.shown(), QStringList{AskNoNotes});
    QCOMPARE(f.requestLines().size(), 1);
    QCOMPARE(visibleWizards(), 0);
}

void TestAutoUpgrader::methodOneRunsTheSetupProgram() {
    Fixture f(m_keys->publicKey());
    const QByteArray setup = "#!/bin/sh\necho \"setup in $(basename \"$PWD\")\" >> '" +
                             QFile::encodeName(f.path(QStringLiteral("events.txt"))) + "'\n";
    f.publish(QStringLiteral("setup.sh"), setup, m_keys->sign(QStringLiteral("setup.sh"), setup));
    f.publishInfo(
        infoFile(Newer, {f.address(QStringLiteral("setup.sh"))}, {}, QStringLiteral("1")));
    f.dialogs.answers = {true};
    QSignalSpy handOver(f.upgrader.get(), &AutoUpgrader::handOverStarted);

    f.upgrader->CheckUpdate();
    QTRY_VERIFY(f.upgrader->wizard() && f.upgrader->wizard()->isCompleted());
    f.upgrader->wizard()->findChild<QPushButton *>(QStringLiteral("NextButton"))->click();
    QCOMPARE(handOver.count(), 1);

    // The setup runs from the private folder, then the program starts again; the program's
    // folder receives nothing.
    QTRY_COMPARE(f.events(), QStringLiteral("setup in setup\nstarted /afterupgrade1\n"));
    QCOMPARE(fileBytes(f.program()), f.programBytes);
    QCOMPARE(QDir(f.folder).entryList(QDir::Files),
             (QStringList{QStringLiteral("events.txt"), ProgramName}));
}

void TestAutoUpgrader::systemWideInstallUsesThePackageManager_data() {
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::addColumn<bool>("selfReplacement");
    // Each row sets one of the two conditions and leaves the other harmless, so either must be
    // enough by itself to refuse an update.
    QTest::newRow("read-only program folder") << true << true;
    QTest::newRow("build for a distribution package") << false << false;
}

void TestAutoUpgrader::systemWideInstallUsesThePackageManager() {
    QFETCH(bool, readOnlyFolder);
    QFETCH(bool, selfReplacement);
    Fixture f(m_keys->publicKey(), {}, selfReplacement);
    // A newer version is on offer, so the absence of requests at the end comes from the refusal
    // and not from a lack of updates.
    f.publishInfo(infoFile(Newer, {f.address(ProgramName)}));
    // Declared after the fixture and so destroyed before it, which makes the folder writable again
    // before the temporary folder is removed.
    std::optional<UnwritablePath> readOnly;
    if (readOnlyFolder) {
        readOnly.emplace(f.folder);
        if (!readOnly->isDone())
            QSKIP(qPrintable(readOnly->error()));
    }

    f.upgrader->ShowMessages = AutoUpgrader::ManualMessages;
    f.upgrader->CheckUpdate();
    // The refusal is immediate: the checker is idle as soon as the call returns, with no request
    // made.
    QVERIFY(!f.upgrader->isBusy());
    QCOMPARE(f.dialogs.shown(),
             QStringList{WizardCaption +
                         QStringLiteral(" | Vantiro Viewer is installed for all users of this "
                                        "computer, in a folder it cannot change itself.\n\n"
                                        "Updates of it come through the system's package "
                                        "manager.")});

    // Automatic checks say nothing and end.
    f.checkAutomatically();
    QVERIFY(!f.upgrader->isBusy());
    QVERIFY(!f.upgrader->autoCheckTimer().isActive());
    // Still the one box of the user's check above.
    QCOMPARE(f.dialogs.boxes.size(), 1);
    // Gives the event loop a turn, so that a request waiting in it could still go out before the
    // count.
    QTest::qWait(0);
    QCOMPARE(f.server.requests.size(), 0);
}

void TestAutoUpgrader::checkWhileBusyIsIgnored() {
    Fixture f(m_keys->publicKey());
    f.upgrader->ShowMessages = AutoUpgrader::ManualMessages;
    f.publishInfo(infoFile(Current, {f.address(ProgramName)}));

    // The user's command during an automatic check starts nothing, but from then on the
    // check counts as the user's: the no-update box is shown.
    f.checkAutomatically();
    QVERIFY(f.upgrader->isAutomatic());
    f.upgrader->CheckUpdate();
    QVERIFY(!f.upgrader->isAutomatic());
    QTRY_VERIFY(!f.upgrader->isBusy());
    // One request for two calls: the user's command joined the check that was already running.
    QCOMPARE(f.requestLines().size(), 1);
    QCOMPARE(f.dialogs.shown(), QStringList{NoUpdate});

    // The timer firing during the user's check neither starts another nor silences it.
    f.dialogs.boxes.clear();
    f.upgrader->CheckUpdate();
    // Switched on again so that the timeout is not ignored merely because automatic checking is
    // off.
    f.upgrader->setAutoCheck(true);
    f.upgrader->autoCheckTimerTimeout();
    QVERIFY(!f.upgrader->isAutomatic());
    QVERIFY(!f.upgrader->autoCheckTimer().isActive());
    QTRY_VERIFY(!f.upgrader->isBusy());
    // The count runs on from the first check, so two means one request for each of the two checks.
    QCOMPARE(f.requestLines().size(), 2);
    QCOMPARE(f.dialogs.shown(), QStringList{NoUpdate});
}

void TestAutoUpgrader::automaticChecking() {
    Fixture f(m_keys->publicKey());
    f.publishInfo(infoFile(Current, {f.address(ProgramName)}));
    QVERIFY(!f.upgrader->AutoCheck());
    QVERIFY(!f.upgrader->autoCheckTimer().isActive());

    f.upgrader->setAutoCheck(true);
    QVERIFY(f.upgrader->AutoCheck());
    QVERIFY(f.upgrader->autoCheckTimer().isActive());
    QCOMPARE(f.upgrader->autoCheckTimer().interval(), 15000);

    // Offline: nothing happens; the timer fires again later.
    f.online = false;
    f.upgrader->autoCheckTimerTimeout();
    QVERIFY(!f.upgrader->isBusy());
    // Being offline does not use up the automatic check: the timer keeps running and the next
    // timeout asks again.
    QVERIFY(f.upgrader->autoCheckTimer().isActive());

    // Online: the timer stops and an automatic check runs; it ends automatic checking.
    f.online = true;
    f.upgrader->autoCheckTimerTimeout();
    QVERIFY(f.upgrader->isBusy());
    QVERIFY(f.upgrader->isAutomatic());
    QVERIFY(!f.upgrader->autoCheckTimer().isActive());
    QTRY_VERIFY(!f.upgrader->isBusy());
    QVERIFY(!f.upgrader->autoCheckTimer().isActive());
    QCOMPARE(f.requestLines(), QStringList{QStringLiteral("GET /desktop/updater.info HTTP/1.1")});
    // With ShowMessages left at its initial value, an automatic check that finds no update shows
    // nothing.
    QCOMPARE(f.dialogs.boxes.size(), 0);

    // Switched off: the timer stops.
    f.upgrader->setAutoCheck(true);
    f.upgrader->setAutoCheck(false);
    QVERIFY(!f.upgrader->autoCheckTimer().isActive());
    // Calls the slot although the timer is stopped: it has to look at the switch itself and start
    // nothing.
    f.upgrader->autoCheckTimerTimeout();
    QVERIFY(!f.upgrader->isBusy());
}

void TestAutoUpgrader::hostUnreachableRepeatsAutomaticChecks_data() {
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<bool>("inDownload");
    QTest::addColumn<bool>("repeated");

    // In the four rows the repeat follows who started the check; whether the information file or a
    // download met the unreachable host makes no difference.
    QTest::newRow("automatic, information file") << true << false << true;
    QTest::newRow("automatic, download") << true << true << true;
    QTest::newRow("user's check, information file") << false << false << false;
    QTest::newRow("user's check, download") << false << true << false;
}

void TestAutoUpgrader::hostUnreachableRepeatsAutomaticChecks() {
    QFETCH(bool, automatic);
    QFETCH(bool, inDownload);
    QFETCH(bool, repeated);

    Fixture f(m_keys->publicKey());
    const QString unreachable =
        QStringLiteral("http://127.0.0.1:%1/desktop/").arg(LoopbackHttpServer::closedPort());
    // Stays the working server's address for the download rows, where only the listed file is
    // unreachable; the other rows point it at the closed port.
    QString infoUrl = f.upgrader->InfoFileURL;
    if (inDownload) {
        f.publishInfo(infoFile(Newer, {unreachable + ProgramName}));
        // One yes for each check that asks: an automatic row asks again when the check is
        // repeated, while a user's row needs just the first.
        f.dialogs.answers = {true, true};
    } else {
        infoUrl = unreachable + QStringLiteral("updater.info");
    }

    f.upgrader->setAutoCheck(true);
    if (automatic) {
        f.upgrader->InfoFileURL = infoUrl;
        f.upgrader->autoCheckTimerTimeout();
    } else {
        // Automatic checking already ended with an automatic check that found nothing.
        f.server.script("/first.info", okResponse(infoFile(Current, {f.address(ProgramName)})));
        // A path of its own for the check that finds nothing, so that the answer published at
        // InfoPath stays as it is for the user's check.
        f.upgrader->InfoFileURL = f.server.url("/first.info").toString();
        f.upgrader->autoCheckTimerTimeout();
        QTRY_VERIFY(!f.upgrader->isBusy());
        QVERIFY(!f.upgrader->autoCheckTimer().isActive());
        f.upgrader->InfoFileURL = infoUrl;
        f.upgrader->ShowMessages = AutoUpgrader::ManualMessages;
        f.upgrader->CheckUpdate();
    }
    QTRY_COMPARE(f.dialogs.openModeless(), 1);
    QCOMPARE(f.dialogs.modeless.first().caption + QStringLiteral(" | ") +
                 f.dialogs.modeless.first().text,
             HostUnreachable);
    // The warning is still open here, yet the checker is already idle: a modeless box does not
    // hold up the end of the check.
    QVERIFY(!f.upgrader->isBusy());
    QCOMPARE(visibleWizards(), 0);
    QCOMPARE(tempFiles(f.folder), QStringList{});

    // The next attempt is timed from the dismissal of the warning.
    QVERIFY(!f.upgrader->autoCheckTimer().isActive());
    f.dialogs.dismissModeless();
    // Only a check that the timer started sets the timer again; after a user's check the dismissal
    // changes nothing.
    QCOMPARE(f.upgrader->autoCheckTimer().isActive(), repeated);
    if (repeated) {
        QCOMPARE(f.upgrader->autoCheckTimer().interval(), 15000);
        f.upgrader->autoCheckTimerTimeout();
        QVERIFY(f.upgrader->isAutomatic());
        // Dismissing emptied the recorder's list of open boxes, so one open box now is a new
        // warning, from the repeated check.
        QTRY_COMPARE(f.dialogs.openModeless(), 1);
    }
}

void TestAutoUpgrader::handOverFailureKeepsTheProgramRunning() {
    Fixture f(m_keys->publicKey());
    const QByteArray newProgram = f.programBytes + QByteArray("\nnew version\n");
    f.publish(ProgramName, newProgram, m_keys->sign(ProgramName, newProgram));
    f.publishInfo(infoFile(Newer, {f.address(ProgramName)}));
    f.dialogs.answers = {true};
    QSignalSpy handOver(f.upgrader.get(), &AutoUpgrader::handOverStarted);

    f.upgrader->CheckUpdate();
    // Waits for completion before the folder is removed, so that the failure falls into the
    // hand-over and not into the download.
    QTRY_VERIFY(f.upgrader->wizard() && f.upgrader->wizard()->isCompleted());
    QVERIFY(f.tempDir.remove()); // nowhere to write the helper
    f.upgrader->wizard()->findChild<QPushButton *>(QStringLiteral("NextButton"))->click();

    QCOMPARE(handOver.count(), 0);
    QCOMPARE(f.dialogs.boxes.size(), 2);
    // Compares up to the folder's path, as the path and the system's reason after it vary.
    QVERIFY2(f.dialogs.boxes.last().text.startsWith(
                 QStringLiteral("The update of Vantiro Viewer failed: the hand-over could not be "
                                "started (cannot create a private folder in ")),
             qPrintable(f.dialogs.boxes.last().text));
    // The download was complete and verified, but after a failed hand-over it has to be deleted
    // all the same.
    QCOMPARE(tempFiles(f.folder), QStringList{});
    QCOMPARE(fileBytes(f.program()), f.programBytes);
    QVERIFY(!f.upgrader->isBusy());
}

// Has the signature that TestSuite::run expects. The result is not zero when a test failed, which
// runTestSuites() counts as one failed class.
int runTestAutoUpgrader(int argc, char **argv) {
    TestAutoUpgrader test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestAutoUpgrader.moc"
