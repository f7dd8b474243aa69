#include "settings/IniFile.h"
#include "settings/IniFileError.h"
#include "settings/IniSettings.h"

#include "UnwritablePath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace {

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
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

using Write = std::function<void(IniSettings &)>;

} // namespace

Q_DECLARE_METATYPE(Write)

// A write of the value a key already holds leaves the settings file as it is, and a settings
// snapshot answers many reads from one reading of the file.
class TestUnchangedWrites : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void sameValueLeavesFileAlone_data();
    void sameValueLeavesFileAlone();
    void unwritableFileRefusesSameValue_data();
    void unwritableFileRefusesSameValue();
    void snapshotReadsTheFileOnce();
    void snapshotSeesItsOwnWrites();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    IniSettings m_settings;
};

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
    const Write expandShop = [](IniSettings &s) { s.WriteBool("Site.Shop", "expanded", true); };
    const Write collapseShop = [](IniSettings &s) { s.WriteBool("Site.Shop", "expanded", false); };
    const Write left = [](IniSettings &s) { s.WriteInteger("Layout", "mfl", -40); };
    const Write autologinOff = [](IniSettings &s) { s.WriteBool("settings", "AUTOLOGIN", false); };
    const QByteArray collapsed =
        "[Site.Shop]\nexpanded=0\n[Layout]\nmfl=-40\n[Settings]\nautologin=0\n";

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
    const ino_t inodeBefore = inodeOf(m_path);

    {
        std::optional<IniSettings::SnapshotScope> snapshot;
        if (inSnapshot)
            snapshot.emplace(m_settings);
        write(m_settings);
    }

    QCOMPARE(readAll(m_path), after);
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
    const UnwritablePath readOnly(folder);
    if (!readOnly.isDone())
        QSKIP(qPrintable(readOnly.error()));
    m_settings.setIniFile(path);

    std::optional<IniSettings::SnapshotScope> snapshot;
    if (inSnapshot)
        snapshot.emplace(m_settings);
    try {
        m_settings.WriteBool("Site.Shop", "expanded", true);
        QFAIL("the write was not refused");
    } catch (const IniFileError &error) {
        QCOMPARE(QString::fromUtf8(error.what()), "Unable to write to " + path);
    }
    QCOMPARE(readAll(path), file);
}

void TestUnchangedWrites::snapshotReadsTheFileOnce() {
    QVERIFY(writeAll(m_path, "[Site.Shop]\nexpanded=1\n[Account]\nUsername=x\n"));
    IniFile other(m_path);
    {
        const IniSettings::SnapshotScope snapshot(m_settings);
        QCOMPARE(m_settings.ReadBool("Site.Shop", "expanded", false), true);
        // Another writer changes the file meanwhile; the snapshot still answers.
        other.writeValue("Site.Shop", "expanded", "0");
        other.writeValue("Site.Cafe", "expanded", "1");
        QCOMPARE(m_settings.ReadBool("Site.Shop", "expanded", false), true);
        QCOMPARE(m_settings.ReadBool("SITE.CAFE", "expanded", false), false);
        QCOMPARE(m_settings.ReadInteger("Site.Cafe", "expanded", 7), 7);
    }
    // Without a snapshot every read sees the file as it is.
    QCOMPARE(m_settings.ReadBool("Site.Shop", "expanded", true), false);
    QCOMPARE(m_settings.ReadBool("Site.Cafe", "expanded", false), true);
}

void TestUnchangedWrites::snapshotSeesItsOwnWrites() {
    QVERIFY(writeAll(m_path, "[Site.Shop]\nexpanded=0\n"));
    const IniSettings::SnapshotScope outer(m_settings);
    {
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
    QVERIFY(bytes.startsWith("[Site.Shop]\nexpanded=1\n[Account]\nUsername="));
}

int runTestUnchangedWrites(int argc, char **argv) {
    TestUnchangedWrites test;
    return QTest::qExec(&test, argc, argv);
}
#include "TestUnchangedWrites.moc"
