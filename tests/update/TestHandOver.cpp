#include "TestClass.h"
#include "UpdateTests.h"

#include "update/HandOverLauncher.h"
#include "update/UpdateFolderLock.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sorts after "notes.txt", which fixes the expected order in the sorted folder lists and in the
// renames.
const QString ProgramName = QStringLiteral("vantiro-viewer");

// The permission bits with the set-id and sticky bits, without the file type. A failure gives -1,
// which equals no mode, so a comparison with an expected mode then fails.
int modeOf(const QString &path) {
    // lstat looks at a symbolic link itself instead of at its target.
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777)
                                                                    : -1;
}

// chmod sets exactly these bits whatever the umask is, so later comparisons can expect exact
// modes.
bool setMode(const QString &path, int mode) {
    return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

// Sets or clears the immutable flag of a file; false with errno set where that cannot be done.
bool setImmutable(const QString &path, bool on) {
    // Reading is enough for the flag calls, and an immutable file could not be opened for writing
    // when the flag has to be cleared again.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The flags are read first and written back with one bit changed, so that the file's other
    // flags stay as they are.
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    // close() may overwrite errno, and the caller prints it as the reason for skipping.
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

// Hidden and system entries are included, so that a forgotten dot file or a dangling link shows up
// where a test compares the complete list. Sorting makes the result independent of the order the
// file system returns.
QStringList entries(const QString &folder) {
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot |
                                               QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

// A program folder: the stand-in program (mode 0750), its new version as "<name>.uTMP"
// (mode 0600, as downloaded) and a read-only data file with its new version.
struct ProgramFolder {
    // Removes the folder with its content when the struct goes out of scope.
    QTemporaryDir dir;
    QByteArray oldProgram = fileBytes(QStringLiteral(VANTIRO_FAKE_PROGRAM));
    // Declared after oldProgram because it is built from it. Bytes after the end of an
    // executable's own content do not keep it from running, so the two versions behave alike and
    // can still be told apart.
    QByteArray newProgram = oldProgram + QByteArray("\nnew version\n");

    QString path(const QString &name) const { return dir.filePath(name); }
    QString program() const { return path(ProgramName); }
    // What has been started so far, one line for each start. The tests take an empty text to mean
    // that nothing has run yet.
    QString events() const {
        return QString::fromUtf8(fileBytes(path(QStringLiteral("events.txt"))));
    }

    // Stops at the first step that fails. The new files get mode 0600 while the old ones have 0750
    // and 0444, so a test can see whether a replaced file took over the old file's mode or kept
    // that of the download.
    bool fill() {
        return !oldProgram.isEmpty() && writeBytes(program(), oldProgram) &&
               setMode(program(), 0750) &&
               writeBytes(path(ProgramName + QStringLiteral(".uTMP")), newProgram) &&
               setMode(path(ProgramName + QStringLiteral(".uTMP")), 0600) &&
               writeBytes(path(QStringLiteral("notes.txt")), "old notes") &&
               setMode(path(QStringLiteral("notes.txt")), 0444) &&
               writeBytes(path(QStringLiteral("notes.txt.uTMP")), "new notes") &&
               setMode(path(QStringLiteral("notes.txt.uTMP")), 0600);
    }
};

} // namespace

// Qt Test runs each private slot as a test; a slot whose name ends in _data only fills the table
// for the slot of the same name without that ending.
class TestHandOver : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void replacesFilesOnceTheProgramHasEnded();
    void waitsForTheProgramThatStartedIt();
    void restoresTheOldFileWhenTheRenameFails();
    void keepsTheFolderLockUntilItEnds();
    void aKillLeavesWholeFiles_data();
    void aKillLeavesWholeFiles();
    void runsTheSetupProgramBeforeTheRestart();
    void refusesAWrongCommandLine_data();
    void refusesAWrongCommandLine();
    void launcherWritesTheHelperIntoAPrivateFolder();
    void launcherFailureLeavesNothing();
    void leftoversAreRemoved();
};

// Follows one complete replacement: the helper has to wait while the program runs, then replace
// both files, keep their modes, clear away its working files and start the new program.
void TestHandOver::replacesFilesOnceTheProgramHasEnded() {
    ProgramFolder folder;
    QVERIFY(folder.fill());

    // The program runs until its input closes; its executable cannot be opened for writing.
    QProcess program;
    program.start(folder.program(), {});
    QVERIFY(program.waitForStarted());

    QProcess helper;
    helper.start(QStringLiteral(VANTIRO_HANDOVER_HELPER),
                 {folder.program(), QStringLiteral("+"), QStringLiteral("/afterupgrade0")});
    QVERIFY(helper.waitForStarted());
    QByteArray said;
    // Each read takes away what it returns and the message may arrive in pieces, so the pieces are
    // collected across the retries.
    QTRY_VERIFY((said += helper.readAllStandardError()).contains("waiting for"));
    // While the helper waits, nothing may have been moved yet: the new version still has its
    // temporary name and the program its old content.
    QVERIFY(QFile::exists(folder.path(ProgramName + QStringLiteral(".uTMP"))));
    QCOMPARE(fileBytes(folder.program()), folder.oldProgram);

    program.closeWriteChannel();
    QVERIFY(program.waitForFinished());
    QVERIFY(helper.waitForFinished());
    QCOMPARE(helper.exitCode(), 0);

    QCOMPARE(fileBytes(folder.program()), folder.newProgram);
    // The new file came with mode 0600, so 0750 can only have been carried over from the old
    // program.
    QCOMPARE(modeOf(folder.program()), 0750);
    QCOMPARE(fileBytes(folder.path(QStringLiteral("notes.txt"))), QByteArray("new notes"));
    QCOMPARE(modeOf(folder.path(QStringLiteral("notes.txt"))), 0444);
    // The new program runs with the restart argument.
    QTRY_COMPARE(folder.events(), QStringLiteral("started /afterupgrade0\n"));
    // The exact list also shows that no ".uTMP" or other working file is left.
    QCOMPARE(entries(folder.dir.path()),
             (QStringList{QStringLiteral("events.txt"), QStringLiteral("notes.txt"), ProgramName}));
}

// Where a running executable can be opened for writing, only the starter's end tells.
void TestHandOver::waitsForTheProgramThatStartedIt() {
    ProgramFolder folder;
    QVERIFY(folder.fill());
    QProcess starter; // stands for the program; it does not run the program file
    // Without arguments cat runs until its input closes. As it is another executable, the program
    // file is not in use and cannot be what holds the helper back.
    starter.start(QStringLiteral("/bin/cat"), {});
    QVERIFY(starter.waitForStarted());

    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Names the process whose end the helper has to await.
    environment.insert(QStringLiteral("VANTIRO_HANDOVER_PID"),
                       QString::number(starter.processId()));
    helper.setProcessEnvironment(environment);
    helper.start(QStringLiteral(VANTIRO_HANDOVER_HELPER),
                 {folder.program(), QStringLiteral("+"), QStringLiteral("/afterupgrade0")});
    QVERIFY(helper.waitForStarted());
    QByteArray said;
    QTRY_VERIFY((said += helper.readAllStandardError()).contains("waiting for process"));
    QCOMPARE(fileBytes(folder.program()), folder.oldProgram);

    starter.closeWriteChannel();
    QVERIFY(starter.waitForFinished());
    QVERIFY(helper.waitForFinished());
    QCOMPARE(helper.exitCode(), 0);
    QCOMPARE(fileBytes(folder.program()), folder.newProgram);
    // The restarted program is a process of its own and may write its line only after the helper
    // has ended, hence the retries.
    QTRY_COMPARE(folder.events(), QStringLiteral("started /afterupgrade0\n"));
}

// Makes the rename of one new file fail and expects the damage to stay with that file: its old
// version comes back, while the program is still replaced and restarted. The helper reports the
// failure with exit code 1.
void TestHandOver::restoresTheOldFileWhenTheRenameFails() {
    ProgramFolder folder;
    QVERIFY(folder.fill());
    const QString stuck = folder.path(QStringLiteral("notes.txt.uTMP"));
    // Only root may set the flag (CAP_LINUX_IMMUTABLE), and no other way makes just this one
    // rename fail for a normal user.
    if (!setImmutable(stuck, true))
        QSKIP(qPrintable(QStringLiteral("cannot set the immutable flag (needs root and a file "
                                        "system that has the flag): ") +
                         QString::fromLocal8Bit(std::strerror(errno))));

    QProcess helper;
    helper.start(QStringLiteral(VANTIRO_HANDOVER_HELPER),
                 {folder.program(), QStringLiteral("+"), QStringLiteral("/afterupgrade0")});
    const bool finished = helper.waitForFinished();
    // Cleared before any check can leave the function, because the temporary folder could not
    // delete an immutable file.
    setImmutable(stuck, false);
    QVERIFY(finished);
    QCOMPARE(helper.exitCode(), 1);
    QVERIFY(helper.readAllStandardError().contains("cannot rename to"));

    // The old file is back as it was, the other file replaced, the program started again.
    QCOMPARE(fileBytes(folder.path(QStringLiteral("notes.txt"))), QByteArray("old notes"));
    QCOMPARE(modeOf(folder.path(QStringLiteral("notes.txt"))), 0444);
    QVERIFY(!QFile::exists(folder.path(QStringLiteral("notes.txt.uBAK"))));
    // notes.txt comes first in name order, so this also shows that a failure does not stop the
    // files after it.
    QCOMPARE(fileBytes(folder.program()), folder.newProgram);
    QTRY_COMPARE(folder.events(), QStringLiteral("started /afterupgrade0\n"));
}

// The program hands its lock on the folder to the helper, started the way the launcher starts
// it: a copy that starts while the helper waits leaves the new files alone.
void TestHandOver::keepsTheFolderLockUntilItEnds() {
    ProgramFolder folder;
    QVERIFY(folder.fill());
    QProcess starter; // stands for the program
    starter.start(QStringLiteral("/bin/cat"), {});
    QVERIFY(starter.waitForStarted());
    {
        // The block ends this lock object while the helper still runs; from then on only the
        // descriptor the helper inherited can keep the folder locked.
        const UpdateFolderLock programsLock(folder.dir.path(), UpdateFolderLock::Kind::Shared);
        QVERIFY(programsLock.isHeld());
        // Has to come before the helper is started, since the descriptor is inherited at that
        // moment.
        programsLock.passToChildren();
        QProcess helper;
        helper.setProgram(QStringLiteral(VANTIRO_HANDOVER_HELPER));
        helper.setArguments(
            {folder.program(), QStringLiteral("+"), QStringLiteral("/afterupgrade0")});
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VANTIRO_HANDOVER_PID"),
                           QString::number(starter.processId()));
        helper.setProcessEnvironment(environment);
        // Detached, because a QProcess that goes out of scope kills a process it started with
        // start().
        QVERIFY(helper.startDetached());
    } // the program's own descriptor goes as the program ends
    // Asks for an exclusive lock, which is refused as long as the helper holds the shared one. A
    // lock that is granted goes again at once with the temporary object. The events are part of
    // the condition so that a restart that came too early ends the retries; the next check then
    // fails on it.
    QTRY_VERIFY(!folder.events().isEmpty() ||
                !UpdateFolderLock(folder.dir.path(), UpdateFolderLock::Kind::Exclusive).isHeld());
    QCOMPARE(folder.events(), QString());

    starter.closeWriteChannel();
    QVERIFY(starter.waitForFinished());
    QTRY_COMPARE(folder.events(), QStringLiteral("started /afterupgrade0\n"));
    // Once the helper has ended the folder can be locked exclusively. Retried, as the event line
    // may appear a moment before the lock is free.
    QTRY_VERIFY(UpdateFolderLock(folder.dir.path(), UpdateFolderLock::Kind::Exclusive).isHeld());
}

// Gives six rows: kills at renames 1 and 2 with only the program to replace, and at renames 1 to 4
// with notes.txt as well.
void TestHandOver::aKillLeavesWholeFiles_data() {
    QTest::addColumn<bool>("withNotes");
    QTest::addColumn<int>("killedAt");
    // The renames the helper makes, in order of the files' names; a kill at a later one than
    // it makes lets it finish.
    for (int at = 1; at <= 2; ++at)
        QTest::addRow("the program alone, rename %d", at) << false << at;
    for (int at = 1; at <= 4; ++at)
        QTest::addRow("notes and the program, rename %d", at) << true << at;
}

// The helper killed at any of its renames (the system stops it as the rename begins) leaves a
// whole file at every name, the old one or the new one, and above all a program that runs.
void TestHandOver::aKillLeavesWholeFiles() {
    QFETCH(bool, withNotes);
    QFETCH(int, killedAt);
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        QSKIP("strace is not installed (scripts/install-deps.sh installs it)");
    // Tracing may be forbidden although strace is installed, as in some containers. Tracing a
    // trivial command first turns that into a skip instead of a failure.
    QProcess probe;
    probe.start(strace,
                {QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("true")});
    if (!probe.waitForFinished() || probe.exitCode() != 0)
        QSKIP("strace cannot trace here (no ptrace)");

    ProgramFolder folder;
    QVERIFY(folder.fill());
    // Without its new version notes.txt has nothing to be replaced by, which leaves the program as
    // the only file to rename.
    if (!withNotes)
        QVERIFY(QFile::remove(folder.path(QStringLiteral("notes.txt.uTMP"))));

    QProcess helper;
    // LeakSanitizer cannot look at a traced process: a sanitized helper would fail at its end.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Appended to the value already set, so that options given from outside stay in force.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) +
                           QStringLiteral(":detect_leaks=0"));
    helper.setProcessEnvironment(environment);
    // strace sends SIGKILL at the rename call with number killedAt; with 2, the first rename is
    // carried out and the second one ends the helper. The trace itself is thrown away.
    helper.start(strace, {QStringLiteral("-f"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                          QStringLiteral("-e"),
                          QStringLiteral("inject=rename:signal=SIGKILL:when=%1").arg(killedAt),
                          QStringLiteral(VANTIRO_HANDOVER_HELPER), folder.program(),
                          QStringLiteral("+"), QStringLiteral("/afterupgrade0")});
    QVERIFY(helper.waitForFinished());
    // strace ends the way the traced program did, by the same signal or with its exit code, so
    // both are accepted as the sign of a kill.
    const bool killed = helper.exitStatus() == QProcess::CrashExit || helper.exitCode() != 0;

    const QByteArray program = fileBytes(folder.program());
    // Neither a missing nor a partly written program passes; the size in the message helps to tell
    // these apart.
    QVERIFY2(program == folder.oldProgram || program == folder.newProgram,
             qPrintable(QStringLiteral("the program holds %1 bytes").arg(program.size())));
    QCOMPARE(modeOf(folder.program()), 0750);
    const QByteArray notes = fileBytes(folder.path(QStringLiteral("notes.txt")));
    // The new notes count as correct only in the rows that offered them.
    QVERIFY2(notes == "old notes" || (withNotes && notes == "new notes"), notes.constData());
    if (killed) {
        // Stopped before it started the program: the next update check begins afresh.
        QCOMPARE(folder.events(), QString());
    } else {
        QCOMPARE(program, folder.newProgram);
        QTRY_COMPARE(folder.events(), QStringLiteral("started /afterupgrade0\n"));
    }
}

void TestHandOver::runsTheSetupProgramBeforeTheRestart() {
    ProgramFolder folder;
    QVERIFY(folder.fill());
    QTemporaryDir setupFolder;
    const QString setup = setupFolder.filePath(QStringLiteral("setup.sh"));
    // The script appends the number of its arguments, so "setup 0" also shows that the helper
    // passes it none.
    QVERIFY(writeBytes(setup, "#!/bin/sh\necho setup \"$#\" >> '" +
                                  QFile::encodeName(folder.path(QStringLiteral("events.txt"))) +
                                  "'\n"));
    // The helper runs the file as a program, which needs the execute bit.
    QVERIFY(setMode(setup, 0700));

    QProcess helper;
    helper.start(QStringLiteral(VANTIRO_HANDOVER_HELPER),
                 {folder.program(), QStringLiteral("+"), QStringLiteral("/afterupgrade1"), setup});
    QVERIFY(helper.waitForFinished());
    QCOMPARE(helper.exitCode(), 0);
    // Both write to the same file, so the order of the lines is the order in which they ran.
    QTRY_COMPARE(folder.events(), QStringLiteral("setup 0\nstarted /afterupgrade1\n"));
}

// The accepted form is an absolute program path, a "+", the restart argument and, optionally, a
// setup program. Each row breaks one part of it.
void TestHandOver::refusesAWrongCommandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("nothing") << QStringList{};
    QTest::newRow("no +") << QStringList{"/tmp/x", "/afterupgrade0"};
    QTest::newRow("another word for +") << QStringList{"/tmp/x", "-", "/afterupgrade0"};
    QTest::newRow("relative program path") << QStringList{"x", "+", "/afterupgrade0"};
    QTest::newRow("too many") << QStringList{"/tmp/x", "+", "/afterupgrade0", "/a", "/b"};
}

void TestHandOver::refusesAWrongCommandLine() {
    QFETCH(QStringList, arguments);
    QProcess helper;
    helper.start(QStringLiteral(VANTIRO_HANDOVER_HELPER), arguments);
    QVERIFY(helper.waitForFinished());
    // Code 2 keeps a wrong call apart from a failed replacement, which ends with 1.
    QCOMPARE(helper.exitCode(), 2);
    QVERIFY(helper.readAllStandardError().startsWith("usage: Upgrader3"));
}

void TestHandOver::launcherWritesTheHelperIntoAPrivateFolder() {
    ProgramFolder folder;
    QVERIFY(folder.fill());
    QTemporaryDir temp;
    QProcess starter; // stands for the program, which ends after starting the helper
    starter.start(QStringLiteral("/bin/cat"), {});
    QVERIFY(starter.waitForStarted());
    // Takes the folder in which private folders are made and the process the helper has to wait
    // for.
    const HandOverLauncher launcher(temp.path(), starter.processId());
    const HandOverLauncher::SetupProgram setup{
        QStringLiteral("setup.sh"),
        "#!/bin/sh\necho setup >> '" +
            QFile::encodeName(folder.path(QStringLiteral("events.txt"))) + "'\n"};

    // Returns while the starter is still running, so the checks up to the closing of its input see
    // the folder before any replacement.
    const QString privateFolder =
        launcher.start(folder.program(), QStringLiteral("/afterupgrade1"), &setup);

    QCOMPARE(QFileInfo(privateFolder).absolutePath(), temp.path());
    QVERIFY(QFileInfo(privateFolder).fileName().startsWith(QStringLiteral("vantiro-update-")));
    QCOMPARE(modeOf(privateFolder), 0700);
    const QString helper = QDir(privateFolder).filePath(QStringLiteral("Upgrader3"));
    // The launcher writes out the helper itself; the copy has to match the built one byte for
    // byte.
    QCOMPARE(fileBytes(helper), fileBytes(QStringLiteral(VANTIRO_HANDOVER_HELPER)));
    QCOMPARE(modeOf(helper), 0700);
    QCOMPARE(modeOf(QDir(privateFolder).filePath(QStringLiteral("setup"))), 0700);
    QCOMPARE(modeOf(QDir(privateFolder).filePath(QStringLiteral("setup/setup.sh"))), 0700);

    // Once the starter has ended the helper runs: the setup, then the replaced program with
    // the restart argument.
    QCOMPARE(fileBytes(folder.program()), folder.oldProgram);
    starter.closeWriteChannel();
    QVERIFY(starter.waitForFinished());
    QTRY_COMPARE(folder.events(), QStringLiteral("setup\nstarted /afterupgrade1\n"));
    QCOMPARE(fileBytes(folder.program()), folder.newProgram);
    QCOMPARE(modeOf(folder.program()), 0750);
}

void TestHandOver::launcherFailureLeavesNothing() {
    QTemporaryDir temp;
    const QString missing = temp.filePath(QStringLiteral("no-such-folder"));
    const HandOverLauncher launcher(missing);
    QVERIFY_THROWS_EXCEPTION(HandOverError, launcher.start(temp.filePath(ProgramName),
                                                           QStringLiteral("/afterupgrade0")));

    // A setup program that cannot be written: the private folder goes again.
    const HandOverLauncher working(temp.path());
    // The slash keeps this from being a plain file name inside the setup folder.
    const HandOverLauncher::SetupProgram badName{QStringLiteral("a/b"), "x"};
    QVERIFY_THROWS_EXCEPTION(
        HandOverError,
        working.start(temp.filePath(ProgramName), QStringLiteral("/afterupgrade1"), &badName));
    // The list includes hidden entries, so an empty one shows that the private folder has gone
    // too.
    QCOMPARE(entries(temp.path()), QStringList{});
}

// Only real folders named "vantiro-update-" plus six characters are to go, with their content:
// a1B2c3 and zzzzzz. "keep" has four characters, file00 is a file and link00 a link, so these stay
// although the last two have six.
void TestHandOver::leftoversAreRemoved() {
    QTemporaryDir temp;
    const QDir dir(temp.path());
    QVERIFY(dir.mkpath(QStringLiteral("vantiro-update-a1B2c3/setup")));
    QVERIFY(writeBytes(dir.filePath(QStringLiteral("vantiro-update-a1B2c3/Upgrader3")), "x"));
    QVERIFY(dir.mkpath(QStringLiteral("vantiro-update-zzzzzz")));
    QVERIFY(dir.mkpath(QStringLiteral("vantiro-update-keep")));
    QVERIFY(dir.mkpath(QStringLiteral("other")));
    QVERIFY(writeBytes(dir.filePath(QStringLiteral("vantiro-update-file00")), "a file"));
    // The link leads to a folder, so a check that followed it would take it for a leftover.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("other")),
                        dir.filePath(QStringLiteral("vantiro-update-link00"))));

    HandOverLauncher::removeLeftovers(temp.path());

    QCOMPARE(entries(temp.path()),
             (QStringList{QStringLiteral("other"), QStringLiteral("vantiro-update-file00"),
                          QStringLiteral("vantiro-update-keep"),
                          QStringLiteral("vantiro-update-link00")}));
}

VANTIRO_TEST_CLASS(TestHandOver)

#include "TestHandOver.moc"
