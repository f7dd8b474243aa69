/*
 * Runs the settings code against real files, folders, mounts and environment variables. Values
 * pass through layers that are tested from the inside out: the cipher turns bytes into printable
 * text, the ini file keeps text under section and key, and IniSettings joins both and converts
 * integers and booleans. Further tests cover refused writes, the choice of the settings path and a
 * keyring that cannot be reached. init() gives each row a new folder and records the environment;
 * cleanup() undoes mounts, modes and variables before the folder goes, so tests must register such
 * changes in the shared lists.
 */
#include "settings/IniFile.h"
#include "settings/IniFileError.h"
#include "settings/IniSettings.h"
#include "settings/KeychainCredentialStore.h"
#include "settings/SettingsLocation.h"
#include "settings/StringCipher.h"

#include "BuildConfig.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives a marker text when the file cannot be opened, so that a failed read is not mistaken for an
// empty file.
QByteArray readAll(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

// False when the file cannot be opened or takes fewer bytes than given. The QFile destructor
// closes the file on return, so a read that follows sees the bytes.
bool writeAll(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Bytes 0..255 repeated, so every byte value passes the cipher.
QByteArray allBytes(int length) {
    // 7 and 256 share no factor, so i * 7 + 3 runs through all 256 byte values before it repeats:
    // 3, 10, 17 and so on. Lengths under 256 hold only the start of that run.
    QByteArray bytes(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        bytes[i] = char((i * 7 + 3) & 0xFF);
    return bytes;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs the tests in the order
// declared; init(), cleanup() and the _data slots are called around them and are not tests
// themselves.
class TestSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void storedText_data();
    void storedText();
    void knownVectors_data();
    void knownVectors();
    void damagedText_data();
    void damagedText();
    void lengthPartDecidesTheBytesKept_data();
    void lengthPartDecidesTheBytesKept();
    void damagedAccountDoesNotStopStartUp();

    void sectionAndKeyIgnoreCase_data();
    void sectionAndKeyIgnoreCase();
    void valueText_data();
    void valueText();
    void writeKeepsOtherContent_data();
    void writeKeepsOtherContent();
    void integers_data();
    void integers();
    void leadingBlanksAndSign_data();
    void leadingBlanksAndSign();
    void booleans_data();
    void booleans();
    void storedForms();
    void defaultsWhenMissing();
    void longValueIsCut();
    void longestStringRoundTrip();
    void eachOperationSeesTheDisk();
    void newFileIsPrivateExistingKeepsMode();

    void refusedWrite_data();
    void refusedWrite();

    void locationBesideProgram();
    void locationInConfigHomeWhenReadOnly();
    void locationInConfigHomeWhenPackaged();

    void keyringMissingIsUnavailable();

private:
    QString path(const QString &name = QStringLiteral("vantiro.ini")) const {
        return m_dir->filePath(name);
    }
    // Mounts or returns false with errno set; every mount is undone in cleanup.
    bool mountAt(const char *source, const QString &target, const char *type, unsigned long flags,
                 const char *options);
    bool bindReadOnly(const QString &folder);

    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_mounts;
    // Paths whose permission bits a test took away; cleanup() sets them to 0700 so that the
    // temporary folder can be deleted.
    QStringList m_restoreWritable;
    // Keeps unset apart from set but empty, since qgetenv gives an empty array for both. The name
    // is held as a pointer and must outlive the entry, as string literals do.
    struct SavedVariable {
        const char *name;
        bool wasSet;
        QByteArray value;
    };
    QList<SavedVariable> m_savedEnvironment;
    StringCipher m_cipher = StringCipher::fromBuildSettings();
    // The build's default settings, spelled out so that worked examples stay valid.
    const StringCipher m_worked{15450, 40503, 11887, 63};
};

void TestSettings::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Saved before the test body runs, so a test may change these two freely. A test that changes
    // another variable needs its name added here, or the change leaks into later tests.
    for (const char *name : {"XDG_CONFIG_HOME", "DBUS_SESSION_BUS_ADDRESS"})
        m_savedEnvironment.append({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
}

// Qt Test also calls this after a failed or skipped test, so nothing here may depend on how far
// the test got. Mounts go first, because chmod fails on a path still mounted read-only and the
// folder cannot be deleted around a mount point.
void TestSettings::cleanup() {
    for (auto it = m_mounts.crbegin(); it != m_mounts.crend(); ++it) {
        // MNT_DETACH takes the mount out of the tree at once even if a file in it is still open,
        // where a plain unmount would fail as busy. A failure is only logged so that the remaining
        // steps still run.
        if (::umount2(QFile::encodeName(*it).constData(), MNT_DETACH) != 0)
            qWarning("cannot unmount %s: %s", qPrintable(*it), std::strerror(errno));
    }
    m_mounts.clear();
    for (const QString &p : std::as_const(m_restoreWritable))
        ::chmod(QFile::encodeName(p).constData(), 0700);
    m_restoreWritable.clear();
    for (const SavedVariable &saved : std::as_const(m_savedEnvironment)) {
        if (saved.wasSet)
            qputenv(saved.name, saved.value);
        else
            qunsetenv(saved.name);
    }
    m_savedEnvironment.clear();
    m_dir.reset();
}

bool TestSettings::mountAt(const char *source, const QString &target, const char *type,
                           unsigned long flags, const char *options) {
    if (::mount(source, QFile::encodeName(target).constData(), type, flags, options) != 0)
        return false;
    m_mounts.append(target);
    return true;
}

// Binds the folder onto itself and then remounts that binding read-only. Two calls are needed
// because Linux ignores the read-only flag on the call that creates a bind mount.
bool TestSettings::bindReadOnly(const QString &folder) {
    const QByteArray native = QFile::encodeName(folder);
    if (!mountAt(native.constData(), folder, nullptr, MS_BIND, nullptr))
        return false;
    // If this step fails, the plain binding stays until cleanup(), which already has it in its
    // list; the caller just sees false.
    return ::mount(nullptr, native.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                   nullptr) == 0;
}

// ---- String encoding -------------------------------------------------------------------------

void TestSettings::storedText_data() {
    QTest::addColumn<QByteArray>("value");
    // Lengths 0 to 7 cover empty input, full groups and each remainder after division by three.
    for (int n = 0; n <= 7; ++n)
        QTest::addRow("%d bytes", n) << allBytes(n);
    QTest::addRow("1530 bytes") << allBytes(1530);
    QTest::addRow("utf-8 text") << QStringLiteral("Grüße, 日本").toUtf8();
}

void TestSettings::storedText() {
    QFETCH(QByteArray, value);
    const QByteArray stored = m_cipher.EncodeString(value);

    const qsizetype n = value.size();
    // Three bytes fill one group of four characters, rounded up, and empty input still takes one
    // group: n = 0 gives 1, n = 3 gives 1, n = 4 gives 2. For n = 4 the stored text is 1 + 1 + 8 =
    // 10 characters long.
    const qsizetype groups = std::max<qsizetype>(1, (n + 2) / 3);
    QCOMPARE(stored.size(), QByteArray::number(n).size() + 1 + 4 * groups);
    QVERIFY(stored.startsWith(QByteArray::number(n) + ':'));
    for (char ch : stored.mid(stored.indexOf(':') + 1))
        QVERIFY2(ch >= char(BuildConfig::EncBase) && ch < char(BuildConfig::EncBase + 64),
                 stored.constData());
    // Longer text would be cut when the file is read, and the string would lose its end.
    QVERIFY(stored.size() <= IniFile::MaxValueLength);
    QCOMPARE(m_cipher.DecodeString(stored), value);
}

void TestSettings::knownVectors_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("stored");
    // Key 15450 = 0x3C5A, multiplier 40503, addend 11887, alphabet from "?" (63).
    // Empty: no cipher bytes; the group is 0x20 0x20 0x00 = 0x202000, six-bit parts 8, 2, 0, 0.
    QTest::newRow("empty") << QByteArray() << QByteArray("0:GA??");
    // "a" = 0x61 XOR 0x3C = 0x5D; padded 0x5D 0x20 0x20 = 0x5D2020, parts 23, 18, 0, 32.
    QTest::newRow("a") << QByteArray("a") << QByteArray("1:VQ?_");
    // The state moves on with the enciphered 0x5D: (15450 + 0x5D) * 40503 + 11887 mod 65536
    // = 11200 = 0x2BC0, so "b" = 0x62 XOR 0x2B = 0x49; 0x5D4920 gives parts 23, 20, 36, 32.
    QTest::newRow("ab") << QByteArray("ab") << QByteArray("2:VSc_");
    // The states 0x3C5A, 0x14AD, 0x3BE1 and 0x1040 supply the high bytes for the XOR, and the
    // cipher bytes are 0x58, 0x71, 0x56 and 0x7F. The first three form 0x587156, parts 22, 7, 5,
    // 22, which is UFDU; the last is padded to 0x7F2020, parts 31, 50, 0, 32, which is ^q?_.
    QTest::newRow("demo") << QByteArray("demo") << QByteArray("4:UFDU^q?_");
}

void TestSettings::knownVectors() {
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, stored);
    // Both directions are held against fixed text, so an error that encoding and decoding share
    // cannot cancel out as it could in a plain round trip.
    QCOMPARE(m_worked.EncodeString(value), stored);
    QCOMPARE(m_worked.DecodeString(stored), value);

    IniSettings settings(m_worked);
    settings.setIniFile(path());
    settings.WriteString("Account", "Username", QString::fromUtf8(value));
    QCOMPARE(readAll(path()), "[Account]\nUsername=" + stored + "\n");
}

void TestSettings::damagedText_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("bytes");
    // The size is given because the array ends in a zero byte, which would be lost if the literal
    // were read as a C string.
    const QByteArray group("  \0", 3); // what "GA??" stands for
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("no colon") << QByteArray("GA??") << group;
    QTest::newRow("only colon") << QByteArray(":") << QByteArray();
    QTest::newRow("empty length") << QByteArray(":GA??") << group;
    // TextDecode does not use what stands before the first colon: letters, a minus sign or a
    // number too large for an integer change nothing in the decoded bytes.
    QTest::newRow("letters as length") << QByteArray("x1:GA??") << group;
    QTest::newRow("negative length") << QByteArray("-1:GA??") << group;
    QTest::newRow("huge length") << QByteArray("99999999999999999999999:GA??") << group;
    // ":" is 58, below the alphabet: (58 - 63) mod 64 = 59, so ":GA?" is 0xEC8080.
    QTest::newRow("second colon in body")
        << QByteArray("6:GA??:GA??") << QByteArray("  \0\xEC\x80\x80", 6);
    QTest::newRow("incomplete group") << QByteArray("3:GA?") << QByteArray();
    QTest::newRow("trailing part ignored") << QByteArray("6:GA??GA") << group;
    QTest::newRow("char above alphabet") << QByteArray("3:GA?\x7F") << group; // 127-63 = 64 -> 0
    // The literal is split because a hex escape takes in all hex digits that follow, and A is one
    // of them; unsplit, 07A would be read as a single escape.
    QTest::newRow("char below alphabet") << QByteArray("3:\x07"
                                                       "A??")
                                         << group; // -56 -> 8
    // "é" is the bytes 0xC3 0xA9: 195 - 63 = 132, mod 64 = 4; 0xA9 starts an incomplete group.
    QTest::newRow("non-ascii") << QStringLiteral("3:GA?é").toUtf8() << QByteArray("  \x04");
}

void TestSettings::damagedText() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(m_worked.TextDecode(text), bytes);
}

void TestSettings::lengthPartDecidesTheBytesKept_data() {
    QTest::addColumn<QByteArray>("lengthPart");
    QTest::addColumn<QString>("expected");
    QTest::newRow("exact") << QByteArray("6") << QStringLiteral("secret");
    QTest::newRow("larger keeps all decoded") << QByteArray("40") << QStringLiteral("secret");
    QTest::newRow("smaller cuts") << QByteArray("2") << QStringLiteral("se");
    QTest::newRow("zero") << QByteArray("0") << QString();
}

void TestSettings::lengthPartDecidesTheBytesKept() {
    QFETCH(QByteArray, lengthPart);
    QFETCH(QString, expected);
    const QByteArray stored = m_cipher.EncodeString("secret");
    QCOMPARE(stored.left(2), QByteArray("6:"));
    // The stored text starts with the digit 6, so mid(1) keeps the colon and the body while
    // lengthPart takes the place of that digit. With 2 the file holds the length 2 before the
    // unchanged eight characters.
    QVERIFY(writeAll(path(), "[Account]\nUsername=" + lengthPart + stored.mid(1) + "\n"));
    IniSettings settings;
    settings.setIniFile(path());
    QCOMPARE(settings.ReadString("Account", "Username", "default"), expected);
}

void TestSettings::damagedAccountDoesNotStopStartUp() {
    // Start-up reads both account values first and then the layout: damaged values give some
    // string, bytes that are not UTF-8 give replacement characters, and the reads go on.
    QVERIFY(writeAll(path(), "[Account]\nUsername=garbage without colon\nPassword=" +
                                 m_cipher.EncodeString("\xff\xfe") + "\n[Layout]\nmfl=-40\n"));
    IniSettings settings;
    settings.setIniFile(path());
    // The exact string is left open. What counts is that a key that is present does not yield the
    // default, even though its text is damaged.
    QVERIFY(settings.ReadString("Account", "Username", "default") != QStringLiteral("default"));
    // The bytes 0xFF and 0xFE cannot occur in UTF-8, and each becomes one replacement character.
    QCOMPARE(settings.ReadString("Account", "Password", QString()),
             QString(2, QChar::ReplacementCharacter));
    QCOMPARE(settings.ReadInteger("Layout", "mfl", 100), -40);
}

// ---- File service --------------------------------------------------------------------------

void TestSettings::sectionAndKeyIgnoreCase_data() {
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::newRow("capitals") << QByteArray("ACCOUNT") << QByteArray("USERNAME");
    QTest::newRow("mixed") << QByteArray("aCcOuNt") << QByteArray("userName");
    QTest::newRow("blanks around") << QByteArray(" Account ") << QByteArray("  Username ");
}

void TestSettings::sectionAndKeyIgnoreCase() {
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    const QByteArray before =
        "[" + section + "]\n" + key + "=" + m_cipher.EncodeString("demo") + "\n";
    QVERIFY(writeAll(path(), before));

    IniSettings settings;
    settings.setIniFile(path());
    QCOMPARE(settings.ReadString("Account", "Username", QString()), QStringLiteral("demo"));

    // A write replaces that key's value where it stands instead of adding a second spelling.
    settings.WriteString("Account", "Username", "x");
    // The header and the key keep the spelling and blanks they had in the file; only the text
    // after the equals sign changes.
    QCOMPARE(readAll(path()),
             "[" + section + "]\n" + key + "=" + m_cipher.EncodeString("x") + "\n");
}

void TestSettings::valueText_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QByteArray("[A]\nk=v\n") << QStringLiteral("v");
    QTest::newRow("blanks trimmed")
        << QByteArray("[A]\n\t k \t= \t v w \t\n") << QStringLiteral("v w");
    QTest::newRow("crlf") << QByteArray("[A]\r\nk=v\r\n") << QStringLiteral("v");
    // Blanks are trimmed outside the quotes and then the pair comes off, so blanks inside the
    // quotes survive.
    QTest::newRow("double quotes") << QByteArray("[A]\nk=\" v \"\n") << QStringLiteral(" v ");
    QTest::newRow("single quotes") << QByteArray("[A]\nk='v'\n") << QStringLiteral("v");
    QTest::newRow("unmatched quotes") << QByteArray("[A]\nk=\"v'\n") << QStringLiteral("\"v'");
    QTest::newRow("lone quote") << QByteArray("[A]\nk=\"\n") << QStringLiteral("\"");
    QTest::newRow("empty quotes") << QByteArray("[A]\nk=''\n") << QString("");
    QTest::newRow("empty value") << QByteArray("[A]\nk=\n") << QString("");
    QTest::newRow("equals in value") << QByteArray("[A]\nk=a=b\n") << QStringLiteral("a=b");
    QTest::newRow("first of two") << QByteArray("[A]\nk=1\nk=2\n") << QStringLiteral("1");
    // The first [A] has no k, so the search goes on and finds the key under [a]: for reading,
    // sections of the same name act as one.
    QTest::newRow("second section of same name")
        << QByteArray("[A]\nj=1\n[B]\nk=2\n[a]\nk=3\n") << QStringLiteral("3");
    QTest::newRow("utf-8") << QStringLiteral("[A]\nk=Grüße\n").toUtf8() << QStringLiteral("Grüße");
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[A]\nk=v\n") << QStringLiteral("v");
    QTest::newRow("no final line break") << QByteArray("[A]\nk=v") << QStringLiteral("v");
    QTest::newRow("comment is no key") << QByteArray("[A]\n;k=v\n") << QStringLiteral("fallback");
    QTest::newRow("key before any section")
        << QByteArray("k=v\n[A]\n") << QStringLiteral("fallback");
    QTest::newRow("key in other section")
        << QByteArray("[B]\nk=v\n[A]\n") << QStringLiteral("fallback");
    QTest::newRow("line without equals") << QByteArray("[A]\nk\n") << QStringLiteral("fallback");
    // The first line is no header for A. Ending the name at the first bracket would read it as one
    // and return v.
    QTest::newRow("bracket in name") << QByteArray("[A]x]\nk=v\n[A]\nk=w\n") << QStringLiteral("w");
}

void TestSettings::valueText() {
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    QVERIFY(writeAll(path(), content));
    // The files spell the key k and the lookup asks for K, so each value found also depends on
    // names being compared without case. The text fallback marks the rows where nothing may match.
    QCOMPARE(IniFile(path()).readValue("A", "K", "fallback"), expected);
}

void TestSettings::writeKeepsOtherContent_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // Mixed case, odd spacing, CRLF endings and bytes that are not UTF-8 must come through a write
    // unchanged, so a writer may not decode the whole file and build it anew.
    const QByteArray file("; kept by hand\r\n"
                          "[Layout]\r\n"
                          "mfl = 10 \r\n"
                          "  MFT=20\r\n"
                          "\r\n"
                          "[Other]\r\n"
                          "raw=\xff\xfe not utf-8\r\n"
                          "no equals sign here\r\n");
    // The line keeps its indentation and the spelling MFT; only 20 turns into 7.
    QTest::newRow("replace value")
        << file << "layout"
        << "mft"
        << "7"
        << QByteArray("; kept by hand\r\n[Layout]\r\nmfl = 10 \r\n  MFT=7\r\n\r\n[Other]\r\n"
                      "raw=\xff\xfe not utf-8\r\nno equals sign here\r\n");
    // The new line goes above the blank line that ends the section, and it takes its CRLF ending
    // from the file.
    QTest::newRow("new key after the section's last key")
        << file << "Layout"
        << "mfh"
        << "300"
        << QByteArray("; kept by hand\r\n[Layout]\r\nmfl = 10 \r\n  MFT=20\r\nmfh=300\r\n\r\n"
                      "[Other]\r\nraw=\xff\xfe not utf-8\r\nno equals sign here\r\n");
    QTest::newRow("new section at the end") << file << "Settings"
                                            << "autologin"
                                            << "1" << file + "[Settings]\r\nautologin=1\r\n";
    // The last line gets its line break first; otherwise the two would run together as mfl=1mft=2.
    QTest::newRow("no final line break") << QByteArray("[Layout]\nmfl=1") << "Layout"
                                         << "mft"
                                         << "2" << QByteArray("[Layout]\nmfl=1\nmft=2\n");
    QTest::newRow("new section after text without line break")
        << QByteArray("; note") << "A"
        << "k"
        << "v" << QByteArray("; note\n[A]\nk=v\n");
    // With no key to follow, the new line goes directly under the header, above the comment.
    QTest::newRow("section without keys")
        << QByteArray("[Layout]\n; note\n[Other]\n") << "Layout"
        << "mfl"
        << "3" << QByteArray("[Layout]\nmfl=3\n; note\n[Other]\n");
    // Reading also takes the first of two equal keys, so replacing that one makes the new value
    // the one read back.
    QTest::newRow("first of two keys replaced") << QByteArray("[A]\nk=1\nk=2\n") << "A"
                                                << "K"
                                                << "3" << QByteArray("[A]\nk=3\nk=2\n");
    QTest::newRow("same key elsewhere untouched")
        << QByteArray("k=0\n[B]\nk=1\n[A]\nj=1\n") << "A"
        << "k"
        << "5" << QByteArray("k=0\n[B]\nk=1\n[A]\nj=1\nk=5\n");
    // Ignoring case must cover letters outside ASCII as well: Ü in the file matches ü in the name.
    QTest::newRow("site section in utf-8") << QByteArray("[SITE.BÜCHER.DE]\nexpanded=0\n")
                                           << QStringLiteral("Site.Bücher.de") << "expanded"
                                           << "1" << QByteArray("[SITE.BÜCHER.DE]\nexpanded=1\n");
    QTest::newRow("new file") << QByteArray() << "Account"
                              << "Username"
                              << "0:GA??" << QByteArray("[Account]\nUsername=0:GA??\n");
}

void TestSettings::writeKeepsOtherContent() {
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    // An empty text stands for no file at all, so that row also shows that a write creates the
    // file.
    if (!before.isEmpty())
        QVERIFY(writeAll(path(), before));
    IniFile(path()).writeValue(section, key, value);
    QCOMPARE(readAll(path()), after);
    QCOMPARE(IniFile(path()).readValue(section, key, "fallback"), value);
}

void TestSettings::integers_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("expected");
    const int def = 77;
    QTest::newRow("decimal") << QByteArray("301") << 301;
    QTest::newRow("leading zeros") << QByteArray("007") << 7;
    QTest::newRow("plus") << QByteArray("+5") << 5;
    QTest::newRow("minus zero") << QByteArray("-0") << 0;
    QTest::newRow("0x") << QByteArray("0x12D") << 301;
    QTest::newRow("0X") << QByteArray("0X12d") << 301;
    QTest::newRow("dollar") << QByteArray("$FF") << 255;
    QTest::newRow("x") << QByteArray("x10") << 16;
    QTest::newRow("X") << QByteArray("X10") << 16;
    QTest::newRow("negative hex") << QByteArray("-0x1") << -1;
    QTest::newRow("eight digits all ones") << QByteArray("$FFFFFFFF") << -1;
    QTest::newRow("eight digits top bit") << QByteArray("0x80000000") << INT_MIN;
    QTest::newRow("eight digits largest") << QByteArray("0x7FFFFFFF") << INT_MAX;
    QTest::newRow("eight digits negated") << QByteArray("-0xFFFFFFFF") << 1;
    // Leading zeros do not use up the eight digits allowed: this value fits, while 0x100000000
    // needs 33 bits and gives the default.
    QTest::newRow("hex with leading zeros") << QByteArray("0x000000001") << 1;
    QTest::newRow("nine digits") << QByteArray("0x100000000") << def;
    // Letters alone do not make a number hex. Without 0x, x or $ the text is read as decimal,
    // where F is no digit.
    QTest::newRow("hex without prefix") << QByteArray("FFFFFFFF") << def;
    QTest::newRow("prefix without digits") << QByteArray("0x") << def;
    QTest::newRow("dollar alone") << QByteArray("$") << def;
    QTest::newRow("number then letters") << QByteArray("123abc") << def;
    QTest::newRow("bad hex digit") << QByteArray("0x12G") << def;
    QTest::newRow("empty") << QByteArray("") << def;
    QTest::newRow("sign only") << QByteArray("-") << def;
    QTest::newRow("two signs") << QByteArray("--5") << def;
    QTest::newRow("inner blank") << QByteArray("1 2") << def;
    QTest::newRow("decimal point") << QByteArray("1.0") << def;
    QTest::newRow("largest") << QByteArray("2147483647") << INT_MAX;
    QTest::newRow("smallest") << QByteArray("-2147483648") << INT_MIN;
    QTest::newRow("above range") << QByteArray("2147483648") << def;
    QTest::newRow("below range") << QByteArray("-2147483649") << def;
    QTest::newRow("far out of range") << QByteArray("99999999999999999999") << def;
    QTest::newRow("quoted") << QByteArray("\"42\"") << 42;
    QTest::newRow("arabic-indic digits") << QStringLiteral("٤٢").toUtf8() << def;
}

void TestSettings::integers() {
    QFETCH(QByteArray, text);
    QFETCH(int, expected);
    QVERIFY(writeAll(path(), "[Layout]\nmfl=" + text + "\n"));
    IniSettings settings;
    settings.setIniFile(path());
    QCOMPARE(settings.ReadInteger("Layout", "mfl", 77), expected);
}

void TestSettings::leadingBlanksAndSign_data() {
    // The file trims blanks around values; the conversion itself allows leading blanks too.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("converts");
    QTest::addColumn<int>("expected");
    QTest::newRow("blanks") << QStringLiteral("   42") << true << 42;
    QTest::newRow("tab and sign") << QStringLiteral("\t-7") << true << -7;
    QTest::newRow("blanks then hex") << QStringLiteral("  $10") << true << 16;
    QTest::newRow("blank after sign") << QStringLiteral("- 7") << false << 0;
    QTest::newRow("trailing blank") << QStringLiteral("7 ") << false << 0;
}

void TestSettings::leadingBlanksAndSign() {
    QFETCH(QString, text);
    QFETCH(bool, converts);
    QFETCH(int, expected);
    qint32 value = 0;
    QCOMPARE(IniSettings::parseInteger(text, value), converts);
    // A rejected text is judged by the returned false alone; its expected column is a filler.
    if (converts)
        QCOMPARE(value, expected);
}

void TestSettings::booleans_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("def");
    QTest::addColumn<bool>("expected");
    QTest::newRow("word, default true") << QByteArray("True") << true << true;
    QTest::newRow("word, default false") << QByteArray("True") << false << false;
    QTest::newRow("false word, default true") << QByteArray("false") << true << true;
    // From here to 0x0 the default is the opposite of the expected result, so falling back to it
    // would be noticed.
    QTest::newRow("1") << QByteArray("1") << false << true;
    QTest::newRow("2") << QByteArray("2") << false << true;
    QTest::newRow("-1") << QByteArray("-1") << false << true;
    QTest::newRow("0") << QByteArray("0") << true << false;
    QTest::newRow("0x0") << QByteArray("0x0") << true << false;
    QTest::newRow("empty, default true") << QByteArray("") << true << true;
    QTest::newRow("empty, default false") << QByteArray("") << false << false;
}

void TestSettings::booleans() {
    QFETCH(QByteArray, text);
    QFETCH(bool, def);
    QFETCH(bool, expected);
    QVERIFY(writeAll(path(), "[Settings]\nautologin=" + text + "\n"));
    IniSettings settings;
    settings.setIniFile(path());
    QCOMPARE(settings.ReadBool("Settings", "autologin", def), expected);
}

void TestSettings::storedForms() {
    IniSettings settings;
    settings.setIniFile(path());
    settings.WriteInteger("Layout", "mfl", -1200);
    settings.WriteInteger("Layout", "mft", INT_MIN);
    settings.WriteInteger("Layout", "mfh", 0);
    settings.WriteBool("Settings", "autologin", true);
    settings.WriteBool("Settings", "autorefresh", false);
    settings.WriteString("Account", "Password", QString());
    const QByteArray emptyString = m_cipher.EncodeString(QByteArray());
    QCOMPARE(emptyString.size(), 6);
    QCOMPARE(readAll(path()), "[Layout]\nmfl=-1200\nmft=-2147483648\nmfh=0\n"
                              "[Settings]\nautologin=1\nautorefresh=0\n"
                              "[Account]\nPassword=" +
                                  emptyString + "\n");
    // Each default in these reads differs from the stored value, so a read that missed its key
    // would fail.
    QCOMPARE(settings.ReadInteger("Layout", "mfl", 5), -1200);
    QCOMPARE(settings.ReadInteger("Layout", "mft", 5), INT_MIN);
    QCOMPARE(settings.ReadBool("Settings", "autologin", false), true);
    QCOMPARE(settings.ReadBool("Settings", "autorefresh", true), false);
    QCOMPARE(settings.ReadString("Account", "Password", "default"), QString());
}

void TestSettings::defaultsWhenMissing() {
    IniSettings settings;
    settings.setIniFile(path());

    // No file: every read gives the default and the file is not created.
    QCOMPARE(settings.ReadString("Account", "Username", "someone"), QStringLiteral("someone"));
    QCOMPARE(settings.ReadString("Account", "Password", QString()), QString());
    QCOMPARE(settings.ReadInteger("Layout", "mfl", -33), -33);
    QCOMPARE(settings.ReadBool("Settings", "autologin", true), true);
    QCOMPARE(settings.ReadBool("Site.example.com", "expanded", false), false);
    QVERIFY(!QFile::exists(path()));
    QVERIFY(QDir(m_dir->path()).isEmpty());

    // Missing section, then missing key.
    QVERIFY(writeAll(path(), "[Other]\nUsername=" + m_cipher.EncodeString("a") + "\nmfl=3\n"));
    // The same keys exist under [Other], so a lookup that ignored the section would return a here
    // and 3 below.
    QCOMPARE(settings.ReadString("Account", "Username", "someone"), QStringLiteral("someone"));
    QCOMPARE(settings.ReadInteger("Layout", "mfl", -33), -33);
    QVERIFY(
        writeAll(path(), "[Account]\nUser=" + m_cipher.EncodeString("a") + "\n[Layout]\nmft=3\n"));
    // User is only the start of Username, so a lookup by prefix would return a.
    QCOMPARE(settings.ReadString("Account", "Username", "someone"), QStringLiteral("someone"));
    QCOMPARE(settings.ReadInteger("Layout", "mfl", -33), -33);

    // A file that is a folder cannot be read: defaults again.
    settings.setIniFile(m_dir->path());
    QCOMPARE(settings.ReadInteger("Layout", "mfl", -33), -33);
}

void TestSettings::longValueIsCut() {
    const QByteArray body(3000, 'A');
    QVERIFY(writeAll(path(), "[A]\nk=" + body + "\n"));
    const QString value = IniFile(path()).readValue("A", "k", QString());
    // The limit counts the value alone, without key and equals sign, and longer text loses its end
    // without an error.
    QCOMPARE(value.size(), IniFile::MaxValueLength);
    QCOMPARE(value, QString::fromLatin1(body.left(IniFile::MaxValueLength)));

    // A string stored cut this way still reads back as some string.
    QVERIFY(writeAll(path(), "[A]\nk=3000:" + body + "\n"));
    IniSettings settings;
    settings.setIniFile(path());
    // QCOMPARE treats null and empty strings as equal, so isNull is asked instead. The default
    // passed is null, and a result that is not null shows that the default was not used.
    QCOMPARE(settings.ReadString("A", "k", QString()).isNull(), false);
}

void TestSettings::longestStringRoundTrip() {
    QString value;
    // The codes run from 33 to 122, all ASCII, so 1530 characters are also 1530 bytes.
    for (int i = 0; i < 1530; ++i)
        value.append(QChar(u'!' + i % 90));
    IniSettings settings;
    settings.setIniFile(path());
    settings.WriteString("Account", "Username", value);
    const QByteArray content = readAll(path());
    const QByteArray stored = content.mid(content.indexOf('=') + 1).chopped(1);
    // 1530 / 3 = 510 groups give 2040 characters, and the length with its colon adds 5. One more
    // byte would start another group and make it 2049.
    QCOMPARE(stored.size(), 2045);
    QCOMPARE(settings.ReadString("Account", "Username", QString()), value);
}

void TestSettings::eachOperationSeesTheDisk() {
    IniSettings settings;
    settings.setIniFile(path());
    settings.WriteInteger("Layout", "mfl", 5);
    QCOMPARE(readAll(path()), QByteArray("[Layout]\nmfl=5\n"));

    // Another program changes the file between two operations.
    QVERIFY(writeAll(
        path(), "[layout]\nMFL=9\n[Account]\nUsername=" + m_cipher.EncodeString("demo") + "\n"));
    QCOMPARE(settings.ReadInteger("Layout", "mfl", 0), 9);
    QCOMPARE(settings.ReadString("Account", "Username", QString()), QStringLiteral("demo"));

    // And our next write keeps its change.
    settings.WriteBool("Layout", "extra", true);
    // The write asked for Layout and found [layout], so the key joins that section and no second
    // header appears.
    QCOMPARE(readAll(path()), "[layout]\nMFL=9\nextra=1\n[Account]\nUsername=" +
                                  m_cipher.EncodeString("demo") + "\n");
}

void TestSettings::newFileIsPrivateExistingKeepsMode() {
    // Under the mask 022 a file created with the usual 0666 would end up as 0644, so the 0600
    // expected below must come from the settings code itself.
    const mode_t oldMask = ::umask(022);
    IniSettings settings;
    settings.setIniFile(path());
    settings.WriteBool("Settings", "autologin", true);
    ::umask(oldMask);
    // The old mask is back before the first comparison, because QCOMPARE leaves the function at
    // once on failure and the mask belongs to the whole process.
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(path()).constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0600));

    QCOMPARE(::chmod(QFile::encodeName(path()).constData(), 0640), 0);
    // A write that puts a new file in place of the old one has to carry the mode over, or 0640
    // would turn into the 0600 of a new file.
    settings.WriteBool("Settings", "autologin", false);
    QCOMPARE(::stat(QFile::encodeName(path()).constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
    QCOMPARE(readAll(path()), QByteArray("[Settings]\nautologin=0\n"));
}

// ---- Refused writes --------------------------------------------------------------------------

void TestSettings::refusedWrite_data() {
    // refusedWrite() branches on this text, so a new row needs its own branch there; without one
    // the file would stay writable.
    QTest::addColumn<QString>("how");
    QTest::newRow("read-only file") << "chmod-file";
    QTest::newRow("read-only folder") << "chmod-folder";
    QTest::newRow("read-only mount") << "ro-mount";
    QTest::newRow("full disk") << "full-tmpfs";
    QTest::newRow("file not readable") << "unreadable";
}

void TestSettings::refusedWrite() {
    QFETCH(QString, how);
    const QString folder = m_dir->filePath("program");
    QVERIFY(QDir().mkpath(folder));
    const QString ini = folder + "/vantiro.ini";
    const QByteArray before =
        "; hand note\n[Account]\nUsername=" + m_cipher.EncodeString("old") + "\n[Layout]\nmfl=12\n";
    const bool root = ::geteuid() == 0;

    if (how == "full-tmpfs") {
        // Mounted before the file is written, since mounting later would hide the file beneath the
        // new file system.
        if (!mountAt("tmpfs", folder, "tmpfs", 0, "size=64k,mode=0700"))
            QSKIP(
                qPrintable(QStringLiteral("cannot mount a tmpfs (needs root or CAP_SYS_ADMIN): ") +
                           QString::fromLocal8Bit(std::strerror(errno))));
    }
    QVERIFY(writeAll(ini, before));

    if (how == "chmod-file" || how == "chmod-folder" || how == "unreadable") {
        if (root)
            QSKIP("permission bits do not stop root; the mount rows cover refused writes as root");
        const QString target = how == "chmod-folder" ? folder : ini;
        // 0400 on the file leaves the folder writable, where a rename over the file would still
        // succeed; 0500 on the folder leaves the file itself writable; 0200 allows writing but not
        // reading. The writes are expected to be refused in each case.
        const mode_t mode = how == "chmod-file" ? 0400 : how == "chmod-folder" ? 0500 : 0200;
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), mode), 0);
        m_restoreWritable.append(target);
    } else if (how == "ro-mount") {
        if (!bindReadOnly(folder))
            QSKIP(qPrintable(QStringLiteral("cannot make a read-only bind mount (needs root or "
                                            "CAP_SYS_ADMIN): ") +
                             QString::fromLocal8Bit(std::strerror(errno))));
    } else if (how == "full-tmpfs") {
        QFile filler(folder + "/filler");
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray chunk(4096, 'F');
        int written = 0;
        // 64k holds at most 16 chunks of 4096 bytes, so the loop ends soon, and the bound of 1000
        // stops it if the space does not run out. flush() is needed because QFile may buffer a
        // write and report success before the file system is asked.
        while (filler.write(chunk) == chunk.size() && filler.flush())
            QVERIFY2(++written < 1000, "tmpfs never filled up");
        filler.close();
    }

    IniSettings settings;
    settings.setIniFile(ini);
    const QString longName(1500, u'n');
    // QFAIL and QCOMPARE only return from this lambda, so the test body asks currentTestFailed()
    // after each call. Both message() and what() must name the full path.
    const auto expectRefused = [&](auto write) {
        try {
            write();
            QFAIL("the write was not refused");
        } catch (const IniFileError &e) {
            QCOMPARE(e.message(), QStringLiteral("Unable to write to ") + ini);
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Unable to write to ") + ini);
        }
    };
    expectRefused([&] { settings.WriteString("Account", "Username", longName); });
    if (QTest::currentTestFailed())
        return;
    expectRefused([&] { settings.WriteInteger("Layout", "mfl", 13); });
    if (QTest::currentTestFailed())
        return;
    // This section is not in the file, so the refusal is also checked for text to be added, not
    // only for values to be replaced.
    expectRefused([&] { settings.WriteBool("Settings", "autologin", false); });
    if (QTest::currentTestFailed())
        return;

    // The old content must survive in full, with no truncation or partial write. A file with mode
    // 0200 cannot be read back here, so its row leaves this out.
    if (how != "unreadable") {
        QCOMPARE(readAll(ini), before);
        QCOMPARE(settings.ReadString("Account", "Username", QString()), QStringLiteral("old"));
        QCOMPARE(settings.ReadInteger("Layout", "mfl", 0), 12);
    }
    if (how != "unreadable" || root) {
        // Hidden files are listed too, since a half-written copy might have a name that starts
        // with a dot.
        QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        left.removeAll("filler");
        QCOMPARE(left, QStringList{"vantiro.ini"});
    }
}

// ---- Location -------------------------------------------------------------------------------

void TestSettings::locationBesideProgram() {
    const QString folder = m_dir->filePath("program");
    QVERIFY(QDir().mkpath(folder));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->filePath("config")));
    QCOMPARE(SettingsLocation::resolve(folder, SettingsLocation::Install::Folder),
             folder + "/vantiro.ini");
    // The config folder did not exist before, so this shows that resolve() creates nothing there
    // when the program folder can be used.
    QVERIFY(!QFileInfo::exists(m_dir->filePath("config")));
}

void TestSettings::locationInConfigHomeWhenReadOnly() {
    const QString folder = m_dir->filePath("program");
    QVERIFY(QDir().mkpath(folder));
    // Mode 0500 does not stop root, so root needs the read-only mount to get the same effect.
    if (::geteuid() != 0) {
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0500), 0);
        m_restoreWritable.append(folder);
    } else if (!bindReadOnly(folder)) {
        QSKIP(qPrintable(QStringLiteral("cannot make a read-only bind mount (needs root or "
                                        "CAP_SYS_ADMIN): ") +
                         QString::fromLocal8Bit(std::strerror(errno))));
    }
    const QString configHome = m_dir->filePath("config");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome));

    const QString resolved = SettingsLocation::resolve(folder, SettingsLocation::Install::Folder);
    QCOMPARE(resolved, configHome + "/vantiro/vantiro.ini");
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(configHome + "/vantiro").constData(), &st), 0);
    QVERIFY(S_ISDIR(st.st_mode));
    // The test created neither config nor the folder inside it, so resolve() must have; 0700 keeps
    // other users out.
    QCOMPARE(st.st_mode & 0777, mode_t(0700));

    // The settings work there.
    IniSettings settings;
    settings.setIniFile(resolved);
    settings.WriteInteger("Layout", "mfl", 4);
    QCOMPARE(settings.ReadInteger("Layout", "mfl", 0), 4);
}

void TestSettings::locationInConfigHomeWhenPackaged() {
    // A writable program folder (as /usr/bin is to root) still belongs to the package manager.
    const QString folder = m_dir->filePath("program");
    QVERIFY(QDir().mkpath(folder));
    const QString configHome = m_dir->filePath("config");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome));

    const QString resolved = SettingsLocation::resolve(folder, SettingsLocation::Install::Packaged);

    QCOMPARE(resolved, configHome + "/vantiro/vantiro.ini");
    QVERIFY(QFileInfo(configHome + "/vantiro").isDir());
    // Choosing the path must leave no trace in the program folder, such as a file written to try
    // out access.
    QVERIFY(QDir(folder).isEmpty());
}

// ---- Keyring -------------------------------------------------------------------------------

void TestSettings::keyringMissingIsUnavailable() {
    // A session bus address that leads nowhere: no keyring service can answer.
    qputenv("DBUS_SESSION_BUS_ADDRESS",
            "unix:path=" + QFile::encodeName(m_dir->filePath("no-bus-here")));
    KeychainCredentialStore store;
    // The preset text shows that a failed read leaves the caller's variable alone.
    QString password = QStringLiteral("untouched");
    QCOMPARE(store.readPassword("demo", password), CredentialStore::Result::Unavailable);
    QCOMPARE(password, QStringLiteral("untouched"));
    QCOMPARE(store.writePassword("demo", "secret"), false);
    QCOMPARE(store.forgetPassword("demo"), false);
}

// Expands to main() with a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestSettings)
#include "TestSettings.moc"
