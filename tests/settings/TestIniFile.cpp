/*
 * Exercises the settings file at two levels: IniFile for raw text and IniSettings for typed and
 * encoded values. Most tests put exact bytes on disk, do one operation and compare the result or
 * the whole file byte for byte, so an unwanted change elsewhere in the file shows up. The later
 * tests set up owners, modes and failing disks, and check that a refused write reports an error
 * and leaves the old file in place. Some of these need root or system support and skip themselves
 * without it.
 */
#include "SettingsTests.h"
#include "TestClass.h"

#include "FileSizeLimit.h"
#include "TinyTmpfs.h"
#include "UnreadableFile.h"
#include "UnwritablePath.h"

#include "settings/IniFile.h"
#include "settings/IniFileError.h"
#include "settings/IniSettings.h"
#include "settings/IniSnapshot.h"
#include "settings/StringCipher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The settings file itself: names and values as read, writes that keep everything else, each
// operation on the disk, the file's mode, and every way a write can be refused.
class TestIniFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so no row sees another's
    // file.
    void init();

    void sectionAndKeyIgnoreCase_data();
    void sectionAndKeyIgnoreCase();
    void valueText_data();
    void valueText();
    void writeKeepsOtherContent_data();
    void writeKeepsOtherContent();
    void longValueIsCut();
    void eachOperationSeesTheDisk();
    void writtenFileIsPrivate_data();
    void writtenFileIsPrivate();
    void replacedFileKeepsItsOwner();
    void ownerThatCannotBeKeptRefuses();
    void refusedWrite_data();
    void refusedWrite();

private:
    QString path() const { return m_dir->filePath(QStringLiteral("vantiro.ini")); }

    // A pointer, so that init() can replace the folder; the old one is removed with its object.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Produces the encoded strings the tests put into files and expect back, so it has to encode
    // just as IniSettings does.
    StringCipher m_cipher = StringCipher::fromBuildSettings();
};

void TestIniFile::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestIniFile::sectionAndKeyIgnoreCase_data() {
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::newRow("capitals") << QByteArray("ACCOUNT") << QByteArray("USERNAME");
    QTest::newRow("mixed") << QByteArray("aCcOuNt") << QByteArray("userName");
    // Blanks inside the brackets and around the key do not count in the lookup, yet a write has to
    // leave them there.
    QTest::newRow("blanks around") << QByteArray(" Account ") << QByteArray("  Username ");
}

void TestIniFile::sectionAndKeyIgnoreCase() {
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    // The file holds the row's spelling, while the calls below use "Account" and "Username".
    const QByteArray before =
        "[" + section + "]\n" + key + "=" + m_cipher.EncodeString("demo") + "\n";
    QVERIFY(writeAll(path(), before));

    IniSettings settings;
    settings.setIniFile(path());
    QCOMPARE(settings.ReadString("Account", "Username", QString()), QStringLiteral("demo"));

    // A write replaces that key's value where it stands instead of adding a second spelling.
    settings.WriteString("Account", "Username", "x");
    QCOMPARE(readAll(path()),
             "[" + section + "]\n" + key + "=" + m_cipher.EncodeString("x") + "\n");
}

// Each row is looked up as section A, key K. "fallback" means the key was not found, which differs
// from a key with an empty value.
void TestIniFile::valueText_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QByteArray("[A]\nk=v\n") << QStringLiteral("v");
    // Tabs and blanks around key and value go; the one between v and w stays.
    QTest::newRow("blanks trimmed")
        << QByteArray("[A]\n\t k \t= \t v w \t\n") << QStringLiteral("v w");
    QTest::newRow("crlf") << QByteArray("[A]\r\nk=v\r\n") << QStringLiteral("v");
    // Quotes protect the blanks inside them: trimming happens outside the pair, then the pair is
    // removed.
    QTest::newRow("double quotes") << QByteArray("[A]\nk=\" v \"\n") << QStringLiteral(" v ");
    QTest::newRow("single quotes") << QByteArray("[A]\nk='v'\n") << QStringLiteral("v");
    QTest::newRow("unmatched quotes") << QByteArray("[A]\nk=\"v'\n") << QStringLiteral("\"v'");
    // One character cannot be both opening and closing quote, so it stays.
    QTest::newRow("lone quote") << QByteArray("[A]\nk=\"\n") << QStringLiteral("\"");
    QTest::newRow("empty quotes") << QByteArray("[A]\nk=''\n") << QString("");
    QTest::newRow("empty value") << QByteArray("[A]\nk=\n") << QString("");
    QTest::newRow("equals in value") << QByteArray("[A]\nk=a=b\n") << QStringLiteral("a=b");
    QTest::newRow("first of two") << QByteArray("[A]\nk=1\nk=2\n") << QStringLiteral("1");
    // The first section A lacks the key, so the search goes on to the later [a] and finds 3, not
    // the 2 under [B].
    QTest::newRow("second section of same name")
        << QByteArray("[A]\nj=1\n[B]\nk=2\n[a]\nk=3\n") << QStringLiteral("3");
    QTest::newRow("utf-8") << QStringLiteral("[A]\nk=Grüße\n").toUtf8() << QStringLiteral("Grüße");
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[A]\nk=v\n") << QStringLiteral("v");
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // \x84 escape.
    QTest::newRow("bytes that are not UTF-8") << QByteArray("[A]\nk=a\x84"
                                                            "b\n")
                                              << QStringLiteral("a\uFFFDb");
    // The sequence lacks its last bytes, and each of the two that are there becomes one
    // replacement character.
    QTest::newRow("UTF-8 cut short at the end")
        << QByteArray("[A]\nk=a\xF0\x9F\r\n") << QStringLiteral("a\uFFFD\uFFFD");
    // The mark is dropped at the very start of the file alone; elsewhere it is part of the text.
    QTest::newRow("U+FEFF starting a value")
        << QByteArray("[A]\nk=\xEF\xBB\xBFv\n") << QStringLiteral("\uFEFFv");
    QTest::newRow("U+FEFF after the file's byte order mark")
        << QByteArray("\xEF\xBB\xBF[A]\nk=\xEF\xBB\xBF\n") << QStringLiteral("\uFEFF");
    QTest::newRow("U+FEFF starting another key is another key")
        << QByteArray("[A]\n\xEF\xBB\xBFk=v\n") << QStringLiteral("fallback");
    QTest::newRow("no final line break") << QByteArray("[A]\nk=v") << QStringLiteral("v");
    QTest::newRow("comment is no key") << QByteArray("[A]\n;k=v\n") << QStringLiteral("fallback");
    QTest::newRow("key before any section")
        << QByteArray("k=v\n[A]\n") << QStringLiteral("fallback");
    QTest::newRow("key in other section")
        << QByteArray("[B]\nk=v\n[A]\n") << QStringLiteral("fallback");
    QTest::newRow("line without equals") << QByteArray("[A]\nk\n") << QStringLiteral("fallback");
    // The header runs to the last bracket, so the first section is named "A]x" and its k=v does
    // not count.
    QTest::newRow("bracket in name") << QByteArray("[A]x]\nk=v\n[A]\nk=w\n") << QStringLiteral("w");
    // "[B" opens nothing, so section A continues and k=v still belongs to it.
    QTest::newRow("unclosed section header is no section")
        << QByteArray("[A]\n[B\nk=v\n") << QStringLiteral("v");
    QTest::newRow("equals only on a later line")
        << QByteArray("[A]\nk\n=v\n") << QStringLiteral("fallback");
}

void TestIniFile::valueText() {
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    QVERIFY(writeAll(path(), content));
    // A direct read and a snapshot have to agree on every row.
    QCOMPARE(IniFile(path()).readValue("A", "K", "fallback"), expected);
    QCOMPARE(IniFile(path()).snapshot().value("A", "K", "fallback"), expected);
}

void TestIniFile::writeKeepsOtherContent_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // Holds what a careless rewrite would lose: a comment, odd spacing, an indented key, a blank
    // line, bytes that are not UTF-8 and a line without an equals sign.
    const QByteArray file("; kept by hand\r\n"
                          "[Layout]\r\n"
                          "mfl = 10 \r\n"
                          "  MFT=20\r\n"
                          "\r\n"
                          "[Other]\r\n"
                          "raw=\xff\xfe not utf-8\r\n"
                          "no equals sign here\r\n");
    // Only 20 becomes 7; the indent and the spelling MFT stay although the call says "mft".
    QTest::newRow("replace value")
        << file << "layout"
        << "mft"
        << "7"
        << QByteArray("; kept by hand\r\n[Layout]\r\nmfl = 10 \r\n  MFT=7\r\n\r\n[Other]\r\n"
                      "raw=\xff\xfe not utf-8\r\nno equals sign here\r\n");
    // The new line goes right after MFT=20, above the blank line that separates the sections.
    QTest::newRow("new key after the section's last key")
        << file << "Layout"
        << "mfh"
        << "300"
        << QByteArray("; kept by hand\r\n[Layout]\r\nmfl = 10 \r\n  MFT=20\r\nmfh=300\r\n\r\n"
                      "[Other]\r\nraw=\xff\xfe not utf-8\r\nno equals sign here\r\n");
    // Added lines take over the file's CRLF endings.
    QTest::newRow("new section at the end") << file << "Settings"
                                            << "autologin"
                                            << "1" << file + "[Settings]\r\nautologin=1\r\n";
    // The unfinished last line first gets its line break, or the new key would run on from
    // "mfl=1".
    QTest::newRow("no final line break") << QByteArray("[Layout]\nmfl=1") << "Layout"
                                         << "mft"
                                         << "2" << QByteArray("[Layout]\nmfl=1\nmft=2\n");
    // The lone CR is completed to CRLF, so it does not end up in the value of mfl.
    QTest::newRow("last line ending in a CR alone keeps its value")
        << QByteArray("[Layout]\r\nmfl=1\r") << "Layout"
        << "mft"
        << "2" << QByteArray("[Layout]\r\nmfl=1\r\nmft=2\r\n");
    QTest::newRow("new section after text without line break")
        << QByteArray("; note") << "A"
        << "k"
        << "v" << QByteArray("; note\n[A]\nk=v\n");
    // With no key to follow, the new one goes directly below the header, ahead of the comment.
    QTest::newRow("section without keys")
        << QByteArray("[Layout]\n; note\n[Other]\n") << "Layout"
        << "mfl"
        << "3" << QByteArray("[Layout]\nmfl=3\n; note\n[Other]\n");
    // Reading takes the first of two equal keys, so writing has to replace that one for the new
    // value to be seen.
    QTest::newRow("first of two keys replaced") << QByteArray("[A]\nk=1\nk=2\n") << "A"
                                                << "K"
                                                << "3" << QByteArray("[A]\nk=3\nk=2\n");
    // Neither the k before any section nor the one in [B] matches, so [A] gets a key of its own.
    QTest::newRow("same key elsewhere untouched")
        << QByteArray("k=0\n[B]\nk=1\n[A]\nj=1\n") << "A"
        << "k"
        << "5" << QByteArray("k=0\n[B]\nk=1\n[A]\nj=1\nk=5\n");
    // Ignoring case goes beyond ASCII: ü in the call has to match Ü in the file.
    QTest::newRow("site section in utf-8") << QByteArray("[SITE.BÜCHER.DE]\nexpanded=0\n")
                                           << QStringLiteral("Site.Bücher.de") << "expanded"
                                           << "1" << QByteArray("[SITE.BÜCHER.DE]\nexpanded=1\n");
    QTest::newRow("new file") << QByteArray() << "Account"
                              << "Username"
                              << "0:GA??" << QByteArray("[Account]\nUsername=0:GA??\n");
}

void TestIniFile::writeKeepsOtherContent() {
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    // An empty "before" stands for no file at all, so the write has to create it.
    if (!before.isEmpty())
        QVERIFY(writeAll(path(), before));
    IniFile(path()).writeValue(section, key, value);
    QCOMPARE(readAll(path()), after);
    QCOMPARE(IniFile(path()).readValue(section, key, "fallback"), value);
}

// Values longer than MaxValueLength are cut on reading, here from 3000 characters, and no error is
// raised.
void TestIniFile::longValueIsCut() {
    const QByteArray body(3000, 'A');
    QVERIFY(writeAll(path(), "[A]\nk=" + body + "\n"));
    const QString value = IniFile(path()).readValue("A", "k", QString());
    QCOMPARE(value.size(), IniFile::MaxValueLength);
    QCOMPARE(value, QString::fromLatin1(body.left(IniFile::MaxValueLength)));

    // A string stored cut this way still reads back as some string.
    QVERIFY(writeAll(path(), "[A]\nk=3000:" + body + "\n"));
    IniSettings settings;
    settings.setIniFile(path());
    // The default passed is a null string, so a result that is not null shows it was not simply
    // handed back. The text itself is left open.
    QCOMPARE(settings.ReadString("A", "k", QString()).isNull(), false);
}

void TestIniFile::eachOperationSeesTheDisk() {
    IniSettings settings;
    settings.setIniFile(path());
    settings.WriteInteger("Layout", "mfl", 5);
    QCOMPARE(readAll(path()), QByteArray("[Layout]\nmfl=5\n"));

    // Another program changes the file between two operations.
    QVERIFY(writeAll(
        path(), "[layout]\nMFL=9\n[Account]\nUsername=" + m_cipher.EncodeString("demo") + "\n"));
    // The same object wrote 5 earlier; reading 9 shows that it keeps no copy of its own.
    QCOMPARE(settings.ReadInteger("Layout", "mfl", 0), 9);
    QCOMPARE(settings.ReadString("Account", "Username", QString()), QStringLiteral("demo"));

    // And our next write keeps its change.
    settings.WriteBool("Layout", "extra", true);
    // The added key follows MFL in the other program's spelling of the section, and the account
    // written meanwhile survives.
    QCOMPARE(readAll(path()), "[layout]\nMFL=9\nextra=1\n[Account]\nUsername=" +
                                  m_cipher.EncodeString("demo") + "\n");
}

void TestIniFile::writtenFileIsPrivate_data() {
    QTest::addColumn<int>("before"); // the mode of the file there, or -1 for none
    QTest::newRow("new file") << -1;
    QTest::newRow("0644") << 0644;
    QTest::newRow("0640") << 0640;
    QTest::newRow("0666") << 0666;
}

// The file may hold the account: whatever mode it had, and whatever the mask, it is written
// for its owner alone.
void TestIniFile::writtenFileIsPrivate() {
    QFETCH(int, before);
    const QByteArray native = QFile::encodeName(path());
    if (before >= 0) {
        QVERIFY(writeAll(path(), "[Settings]\nautologin=1\n"));
        // Set explicitly, since the mode writeAll() leaves depends on the process's mask.
        QCOMPARE(::chmod(native.constData(), mode_t(before)), 0);
    }
    // With no mask to remove bits, 0600 can come only from the mode the write itself asks for. The
    // old mask returns right after the write.
    const mode_t oldMask = ::umask(0);
    IniSettings settings;
    settings.setIniFile(path());
    settings.WriteBool("Settings", "autologin", false);
    ::umask(oldMask);
    struct stat st {};
    QCOMPARE(::stat(native.constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0600));
    QCOMPARE(readAll(path()), QByteArray("[Settings]\nautologin=0\n"));
}

// A portable copy run once as root leaves the user's file the user's.
void TestIniFile::replacedFileKeepsItsOwner() {
    if (::geteuid() != 0)
        QSKIP("giving a file to another user needs root");
    const QByteArray native = QFile::encodeName(path());
    QVERIFY(writeAll(path(), "[Layout]\nmfl=1\n"));
    // User and group get different numbers, so mixing them up would show.
    const uid_t user = 4242;
    const gid_t group = 4343;
    QCOMPARE(::chown(native.constData(), user, group), 0);
    IniSettings settings;
    settings.setIniFile(path());
    settings.WriteInteger("Layout", "mfl", 2);
    struct stat st {};
    QCOMPARE(::stat(native.constData(), &st), 0);
    QCOMPARE(st.st_uid, user);
    QCOMPARE(st.st_gid, group);
    // Keeping the owner does not loosen the mode: the file is still readable and writable by that
    // user alone.
    QCOMPARE(st.st_mode & 07777, mode_t(0600));
    QCOMPARE(readAll(path()), QByteArray("[Layout]\nmfl=2\n"));
}

// A user who may replace another user's file (in a folder open to both) but may not give the
// new file that user's ownership is refused: the file would no longer be its owner's.
void TestIniFile::ownerThatCannotBeKeptRefuses() {
    if (::geteuid() != 0)
        QSKIP("a file of another user needs root to set up");
    const QString folder = m_dir->filePath(QStringLiteral("shared"));
    QVERIFY(QDir().mkpath(folder));
    const QByteArray nativeFolder = QFile::encodeName(folder);
    // QTemporaryDir makes its folder for the owner alone; without this the other user could not
    // reach the shared folder below it.
    QCOMPARE(::chmod(QFile::encodeName(m_dir->path()).constData(), 0755), 0);
    QCOMPARE(::chmod(nativeFolder.constData(), 0777), 0);
    const QString ini = folder + QStringLiteral("/vantiro.ini");
    const QByteArray before = "[Layout]\nmfl=1\n";
    QVERIFY(writeAll(ini, before));
    const QByteArray nativeIni = QFile::encodeName(ini);
    QCOMPARE(::chown(nativeIni.constData(), 4242, 4242), 0);
    // Folder and file are both open to the child, which leaves the ownership as the ground for
    // refusal.
    QCOMPARE(::chmod(nativeIni.constData(), 0666), 0);

    // Another user, in a child process, writes the file.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    // The child reports through its exit status and leaves by _exit(), so it does not run the
    // parent's destructors, which would delete the temporary folder.
    if (child == 0) {
        // Exit codes: 3 if changing the user failed, 1 if the write went through, 2 for a refusal
        // with another message, 0 for the expected refusal.
        int status = 3;
        // Groups go first and the user last, because without root's user id the process could no
        // longer change its groups.
        if (::setgroups(0, nullptr) == 0 && ::setresgid(4343, 4343, 4343) == 0 &&
            ::setresuid(4343, 4343, 4343) == 0) {
            try {
                IniFile(ini).writeValue(QStringLiteral("Layout"), QStringLiteral("mfl"),
                                        QStringLiteral("2"));
                status = 1;
            } catch (const IniFileError &error) {
                status = error.message() == QStringLiteral("Unable to write to ") + ini ? 0 : 2;
            }
        }
        ::_exit(status);
    }
    int status = -1;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit code to compare.
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(readAll(ini), before);
    struct stat st {};
    QCOMPARE(::stat(nativeIni.constData(), &st), 0);
    QCOMPARE(st.st_uid, uid_t(4242));
    // Hidden entries are listed too, so a temporary file left under a dot name would be noticed.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("vantiro.ini")});
}

// The cases range from missing permissions to running out of space part way through a write; all
// have to end in the same error and an untouched file.
void TestIniFile::refusedWrite_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("read-only file") << "read-only file";
    QTest::newRow("read-only folder") << "read-only folder";
    QTest::newRow("read-only folder and file") << "read-only folder and file";
    QTest::newRow("full disk") << "full disk";
    QTest::newRow("file size limit") << "file size limit";
    QTest::newRow("file not readable") << "unreadable";
}

void TestIniFile::refusedWrite() {
    QFETCH(QString, how);
    const QString folder = m_dir->filePath("program");
    QVERIFY(QDir().mkpath(folder));
    const QString ini = folder + "/vantiro.ini";
    const QByteArray before =
        "; hand note\n[Account]\nUsername=" + m_cipher.EncodeString("old") + "\n[Layout]\nmfl=12\n";

    // Mounted before the file is written, since a later mount would hide it. Declared first, it is
    // destroyed last, after the objects that act on paths inside it.
    std::optional<TinyTmpfs> smallDisk;
    if (how == "full disk") {
        smallDisk.emplace(folder, "size=64k,mode=0700");
        if (!smallDisk->isMounted())
            QSKIP(qPrintable(smallDisk->error()));
    }
    QVERIFY(writeAll(ini, before));

    // Each way holds until the writes are done; the folder's before the file's.
    std::optional<UnwritablePath> unwritableFolder;
    std::optional<UnwritablePath> unwritableFile;
    std::optional<UnreadableFile> unreadable;
    std::optional<FileSizeLimit> sizeLimit;
    if (how == "read-only folder" || how == "read-only folder and file") {
        unwritableFolder.emplace(folder);
        if (!unwritableFolder->isDone())
            QSKIP(qPrintable(unwritableFolder->error()));
    }
    if (how == "read-only file" || how == "read-only folder and file") {
        unwritableFile.emplace(ini);
        if (!unwritableFile->isDone())
            QSKIP(qPrintable(unwritableFile->error()));
    } else if (how == "unreadable") {
        unreadable.emplace(ini);
        QVERIFY2(unreadable->isDone(), qPrintable(unreadable->error()));
    } else if (how == "full disk") {
        QFile filler(folder + "/filler");
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray chunk(4096, 'F');
        int written = 0;
        // flush() pushes each chunk to the disk, as QFile would otherwise buffer it and report
        // success. 64k holds at most 16 chunks of 4096 bytes, so the limit of 1000 merely stops an
        // endless loop.
        while (filler.write(chunk) == chunk.size() && filler.flush())
            QVERIFY2(++written < 1000, "tmpfs never filled up");
        filler.close();
    } else if (how == "file size limit") {
        // Half the present size is too little even for the unchanged content.
        sizeLimit.emplace(before.size() / 2);
        QVERIFY(sizeLimit->isSet());
    }

    IniSettings settings;
    settings.setIniFile(ini);
    const QString longName(1500, u'n');
    // QFAIL and QCOMPARE return from this lambda alone, so the test asks currentTestFailed() after
    // each call before going on.
    const auto expectRefused = [&](auto write) {
        try {
            write();
            QFAIL("the write was not refused");
        } catch (const IniFileError &e) {
            QCOMPARE(e.message(), QStringLiteral("Unable to write to ") + ini);
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Unable to write to ") + ini);
        }
    };
    // Three kinds of change are tried: a value that grows by far, one of the same length (12 to
    // 13), and a section the file does not have yet.
    expectRefused([&] { settings.WriteString("Account", "Username", longName); });
    if (QTest::currentTestFailed())
        return;
    expectRefused([&] { settings.WriteInteger("Layout", "mfl", 13); });
    if (QTest::currentTestFailed())
        return;
    expectRefused([&] { settings.WriteBool("Settings", "autologin", false); });
    if (QTest::currentTestFailed())
        return;

    // Back to normal: the file is as it was, and nothing was left beside it.
    sizeLimit.reset();
    unreadable.reset();
    unwritableFile.reset();
    unwritableFolder.reset();
    QCOMPARE(readAll(ini), before);
    // Read through the object whose writes were refused: it must return the old values, not the
    // ones it failed to store.
    QCOMPARE(settings.ReadString("Account", "Username", QString()), QStringLiteral("old"));
    QCOMPARE(settings.ReadInteger("Layout", "mfl", 0), 12);
    QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    // The filler is the test's own and exists in the full-disk row alone; elsewhere this removes
    // nothing.
    left.removeAll("filler");
    QCOMPARE(left, QStringList{"vantiro.ini"});
}

VANTIRO_TEST_CLASS(TestIniFile)

#include "TestIniFile.moc"
