#include "TestClass.h"

#include "settings/IniFile.h"
#include "settings/IniFileError.h"
#include "settings/IniSettings.h"
#include "settings/IniSnapshot.h"

#include "UnwritablePath.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <utility>

namespace {

// An unreadable file gives a marker text instead of empty bytes, so that it cannot pass for an
// empty file in a comparison.
QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool writeAll(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Every write replaces the file with a new one, so the inode tells whether a write happened.
ino_t inodeOf(const QString &path) {
    // Yields 0 when stat fails, so the tests compare the bytes as well as the inode.
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

using Write = std::function<void(IniSettings &)>;

// Two sections whose "expanded" keys share the snapshot index's hash, found by trying names.
std::pair<QString, QString> sectionsOfOneHash() {
    // The hash has 32 bits, so if it spreads evenly a shared value turns up after roughly 80,000
    // names, far below the limit of the loop.
    QHash<quint32, QString> seen;
    for (int i = 0; i < 10'000'000; ++i) {
        const QString section = QStringLiteral("Site.%1").arg(i);
        const quint32 hash = IniSnapshot::hashOf(section, QStringLiteral("expanded"));
        const auto earlier = seen.constFind(hash);
        // Every i gives a different section, so a hash met before means two distinct names and not
        // a repeat. The pair holds the lower-numbered section first.
        if (earlier != seen.cend())
            return {*earlier, section};
        seen.insert(hash, section);
    }
    // An empty pair means that no shared hash was found; the caller checks for it before using the
    // names.
    return {};
}

} // namespace

// Lets a test table hold a std::function in a column and QFETCH take it out again. The macro has
// to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Write)

// A write of the value a key already holds leaves the settings file as it is, and a settings
// snapshot answers many reads from one reading of the file.
class TestUnchangedWrites : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls a slot of this name before every test function and again for each data row, so
    // no row sees the file another one left.
    void init();

    void sameValueLeavesFileAlone_data();
    void sameValueLeavesFileAlone();
    void unwritableFileRefusesSameValue_data();
    void unwritableFileRefusesSameValue();
    void snapshotReadsTheFileOnce();
    void snapshotSeesItsOwnWrites();
    void snapshotMatchesNamesAsTheFileDoes_data();
    void snapshotMatchesNamesAsTheFileDoes();
    void snapshotTellsApartNamesOfOneHash_data();
    void snapshotTellsApartNamesOfOneHash();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    IniSettings m_settings;
};

// Assigning m_dir destroys the previous QTemporaryDir and with it the folder of the row before.
// Setting the path again also brings m_settings back after a test that pointed it elsewhere.
void TestUnchangedWrites::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath("vantiro.ini");
    m_settings.setIniFile(m_path);
}

void TestUnchangedWrites::sameValueLeavesFileAlone_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<Write>("write");
    QTest::addColumn<bool>("inSnapshot");
    QTest::addColumn<QByteArray>("after");

    const QByteArray file = "[Site.Shop]\nexpanded=1\n[Layout]\nmfl=-40\n[Settings]\nautologin=0\n";
    // The writes take the settings as a parameter, so the table can be built without touching
    // m_settings; the test function supplies it later.
    const Write expandShop = [](IniSettings &s) { s.WriteBool("Site.Shop", "expanded", true); };
    const Write collapseShop = [](IniSettings &s) { s.WriteBool("Site.Shop", "expanded", false); };
    const Write left = [](IniSettings &s) { s.WriteInteger("Layout", "mfl", -40); };
    const Write autologinOff = [](IniSettings &s) { s.WriteBool("settings", "AUTOLOGIN", false); };
    const QByteArray collapsed =
        "[Site.Shop]\nexpanded=0\n[Layout]\nmfl=-40\n[Settings]\nautologin=0\n";

    // Each of the six cases runs twice, with and without a snapshot, because both ways must decide
    // alike whether a value is unchanged.
    for (const bool inSnapshot : {false, true}) {
        const char *where = inSnapshot ? "in a snapshot" : "alone";
        QTest::addRow("flag stored as true, %s", where) << file << expandShop << inSnapshot << file;
        QTest::addRow("integer, %s", where) << file << left << inSnapshot << file;
        QTest::addRow("names in other case, %s", where)
            << file << autologinOff << inSnapshot << file;
        QTest::addRow("another value is written, %s", where)
            << file << collapseShop << inSnapshot << collapsed;
        // Text that reads as true but is not what a write stores is written as before.
        QTest::addRow("flag stored as 2, %s", where)
            << QByteArray("[Site.Shop]\nexpanded=2\n") << expandShop << inSnapshot
            << QByteArray("[Site.Shop]\nexpanded=1\n");
        // The key's text up to the equals sign is kept, blank included, and what follows is
        // replaced: "expanded = 1" becomes "expanded =1".
        QTest::addRow("flag stored with blanks, %s", where)
            << QByteArray("[Site.Shop]\nexpanded = 1\n") << expandShop << inSnapshot
            << QByteArray("[Site.Shop]\nexpanded =1\n");
    }
}

void TestUnchangedWrites::sameValueLeavesFileAlone() {
    QFETCH(QByteArray, before);
    QFETCH(Write, write);
    QFETCH(bool, inSnapshot);
    QFETCH(QByteArray, after);
    QVERIFY(writeAll(m_path, before));
    // Taken after the test's own writeAll, so only the write under test can alter it.
    const ino_t inodeBefore = inodeOf(m_path);

    {
        // An optional allows the scope to be opened on a condition and still end at the closing
        // brace, before the file is examined.
        std::optional<IniSettings::SnapshotScope> snapshot;
        if (inSnapshot)
            snapshot.emplace(m_settings);
        write(m_settings);
    }

    QCOMPARE(readAll(m_path), after);
    // Compares two booleans: the inode must stay when before equals after, and must change
    // otherwise. For "expanded=2" turned into "expanded=1" both sides are false.
    QCOMPARE(inodeOf(m_path) == inodeBefore, after == before);
}

void TestUnchangedWrites::unwritableFileRefusesSameValue_data() {
    QTest::addColumn<bool>("inSnapshot");
    QTest::newRow("alone") << false;
    QTest::newRow("in a snapshot") << true;
}

void TestUnchangedWrites::unwritableFileRefusesSameValue() {
    QFETCH(bool, inSnapshot);
    const QString folder = m_dir->filePath("ro");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + "/vantiro.ini";
    const QByteArray file = "[Site.Shop]\nexpanded=1\n";
    QVERIFY(writeAll(path, file));
    // Made only after the file is written, since the folder must accept new files until then.
    const UnwritablePath readOnly(folder);
    if (!readOnly.isDone())
        QSKIP(qPrintable(readOnly.error()));
    m_settings.setIniFile(path);

    std::optional<IniSettings::SnapshotScope> snapshot;
    if (inSnapshot)
        snapshot.emplace(m_settings);
    try {
        // The file already holds this value, so skipping the write silently would raise nothing.
        // The expected exception shows that an unchanged value does not hide a file that cannot be
        // written.
        m_settings.WriteBool("Site.Shop", "expanded", true);
        QFAIL("the write was not refused");
    } catch (const IniFileError &error) {
        QCOMPARE(QString::fromUtf8(error.what()), "Unable to write to " + path);
    }
    QCOMPARE(readAll(path), file);
}

void TestUnchangedWrites::snapshotReadsTheFileOnce() {
    QVERIFY(writeAll(m_path, "[Site.Shop]\nexpanded=1\n[Account]\nUsername=x\n"));
    // A separate IniFile on the same path, so its writes do not pass through m_settings or its
    // snapshot.
    IniFile other(m_path);
    {
        const IniSettings::SnapshotScope snapshot(m_settings);
        QCOMPARE(m_settings.ReadBool("Site.Shop", "expanded", false), true);
        // Another writer changes the file meanwhile; the snapshot still answers.
        other.writeValue("Site.Shop", "expanded", "0");
        other.writeValue("Site.Cafe", "expanded", "1");
        QCOMPARE(m_settings.ReadBool("Site.Shop", "expanded", false), true);
        QCOMPARE(m_settings.ReadBool("SITE.CAFE", "expanded", false), false);
        // The default of 7 comes back because the section was added after the reading; a stored
        // value would have given 1.
        QCOMPARE(m_settings.ReadInteger("Site.Cafe", "expanded", 7), 7);
    }
    // Without a snapshot every read sees the file as it is.
    QCOMPARE(m_settings.ReadBool("Site.Shop", "expanded", true), false);
    // In both of these reads the default is the opposite of the expected answer, so a key that is
    // not found cannot pass.
    QCOMPARE(m_settings.ReadBool("Site.Cafe", "expanded", false), true);
}

void TestUnchangedWrites::snapshotSeesItsOwnWrites() {
    QVERIFY(writeAll(m_path, "[Site.Shop]\nexpanded=0\n"));
    const IniSettings::SnapshotScope outer(m_settings);
    {
        // The inner scope ends while the outer one is still open, and the reads below must see
        // what was written inside it.
        const IniSettings::SnapshotScope inner(m_settings);
        m_settings.WriteBool("Site.Shop", "expanded", true);
        m_settings.WriteString("Account", "Username", "Jo");
    }
    QCOMPARE(m_settings.ReadBool("Site.Shop", "expanded", false), true);
    QCOMPARE(m_settings.ReadString("account", "username", "none"), "Jo");
    // Written again with the value it now holds: the file stays as the first write left it.
    const ino_t inode = inodeOf(m_path);
    const QByteArray bytes = readAll(m_path);
    m_settings.WriteBool("Site.Shop", "expanded", true);
    QCOMPARE(inodeOf(m_path), inode);
    QCOMPARE(readAll(m_path), bytes);
    // The text stored for the user name is left open here; ReadString above has checked its value.
    QVERIFY(bytes.startsWith("[Site.Shop]\nexpanded=1\n[Account]\nUsername="));
}

void TestUnchangedWrites::snapshotMatchesNamesAsTheFileDoes_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("capitals in the file") << QByteArray("[SITE.SHOP]\nEXPANDED=1\n") << "Site.Shop"
                                          << "expanded"
                                          << "1";
    QTest::newRow("blanks around the asked names")
        << QByteArray("[Site.Shop]\nexpanded=1\n") << " Site.Shop\t"
        << "expanded "
        << "1";
    // Case folding has to reach beyond ASCII, here matching Ü in the file with ü in the asked
    // name.
    QTest::newRow("UTF-8 section of another case")
        << QStringLiteral("[SITE.BÜCHER.DE]\nexpanded=1\n").toUtf8()
        << QStringLiteral("Site.bücher.de") << "expanded"
        << "1";
    // U+212A takes three bytes in UTF-8 and k takes one, so names that match may differ in encoded
    // length.
    QTest::newRow("Kelvin sign folds to k")
        << QByteArray("[Site.k]\nexpanded=1\n") << QStringLiteral("Site.\u212A") << "expanded"
        << "1";
    // Sections of one name count together in file order. The first has only x, the one called
    // Other is passed over, and [site.shop] then gives 3 before the last section can give 4.
    QTest::newRow("a first key elsewhere in the file counts")
        << QByteArray("[Site.Shop]\nx=1\n[Other]\nexpanded=2\n[site.shop]\nexpanded=3\n"
                      "[Site.Shop]\nexpanded=4\n")
        << "Site.Shop"
        << "expanded"
        << "3";
    QTest::newRow("a section of a longer name is another section")
        << QByteArray("[Site.Shop2]\nexpanded=1\n") << "Site.Shop"
        << "expanded"
        << "none";
}

void TestUnchangedWrites::snapshotMatchesNamesAsTheFileDoes() {
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QVERIFY(writeAll(m_path, content));
    // The direct read and the snapshot are held to the same expected value, so neither can drift
    // from the other in how it matches names.
    QCOMPARE(IniFile(m_path).readValue(section, key, "none"), expected);
    QCOMPARE(IniFile(m_path).snapshot().value(section, key, "none"), expected);
}

void TestUnchangedWrites::snapshotTellsApartNamesOfOneHash_data() {
    QTest::addColumn<bool>("bothInFile");
    QTest::newRow("one of them in the file") << false;
    QTest::newRow("both in the file") << true;
}

void TestUnchangedWrites::snapshotTellsApartNamesOfOneHash() {
    QFETCH(bool, bothInFile);
    const auto [first, second] = sectionsOfOneHash();
    QVERIFY(!first.isEmpty());
    // The second name goes into the file first, so when only it is present, a lookup of the first
    // name meets the same hash under a different name.
    QByteArray file = "[" + second.toUtf8() + "]\nexpanded=1\n";
    if (bothInFile)
        file += "[" + first.toUtf8() + "]\nexpanded=0\n";
    QVERIFY(writeAll(m_path, file));
    const IniSettings::SnapshotScope snapshot(m_settings);
    QCOMPARE(m_settings.ReadInteger(second, "expanded", 7), 1);
    // With one name in the file the answer must be the default 7 and not the 1 stored under the
    // other name, so a hash match alone is not enough.
    QCOMPARE(m_settings.ReadInteger(first, "expanded", 7), bothInFile ? 0 : 7);
    // Writing the value the other name holds is a change.
    m_settings.WriteBool(first, "expanded", true);
    QVERIFY(readAll(m_path).contains("[" + first.toUtf8() + "]\nexpanded=1\n"));
}

VANTIRO_TEST_CLASS(TestUnchangedWrites)
#include "TestUnchangedWrites.moc"
