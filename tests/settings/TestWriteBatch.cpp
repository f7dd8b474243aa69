#include "SettingsTests.h"
#include "TestClass.h"

#include "UnwritablePath.h"

#include "settings/IniFileError.h"
#include "settings/IniSettings.h"
#include "settings/StringCipher.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Counts how often a file of a folder is replaced: every write of the settings file makes a
// temporary file of a new name beside it (".vantiro.ini.XXXXXX") and renames it into place.
// (Counting the renames would not do: the system merges like events that follow each other.)
class ReplacementCounter {
public:
    ReplacementCounter(const QString &folder, const QByteArray &name)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
        , m_prefix('.' + name + '.') {
        if (m_fd >= 0)
            ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_CREATE);
    }
    ~ReplacementCounter() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ReplacementCounter(const ReplacementCounter &) = delete;
    ReplacementCounter &operator=(const ReplacementCounter &) = delete;

    bool isWatching() const { return m_fd >= 0; }

    // The replacements since the last call. The system queues the event of a file made before
    // the call that makes it returns.
    int replacements() {
        int count = 0;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                return count;
            for (ssize_t at = 0; at < n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if (event->len > 0 && QByteArray(event->name).startsWith(m_prefix))
                    ++count;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int m_fd;
    QByteArray m_prefix;
};

} // namespace

// Many writes as one replacement of the settings file: the file holds all of them or none.
class TestWriteBatch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void oneReplacementForManyWrites();
    void readsSeeTheBatch();
    void batchWithoutCommitWritesNothing();
    void innerBatchJoinsTheOuter();
    void unchangedBatchLeavesTheFile();
    void refusedCommitWritesNone();
    void leftoversAreRemoved();

private:
    QString path() const { return m_dir->filePath(QStringLiteral("vantiro.ini")); }
    // What the window's Save writes: the layout and the preferences.
    static void writeSave(IniSettings &settings, int base);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestWriteBatch::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestWriteBatch::writeSave(IniSettings &settings, int base) {
    for (const char *key : {"mfl", "mft", "mfh", "mfw"})
        settings.WriteInteger("Layout", key, base++);
    for (const char *key :
         {"autologin", "autorefresh", "summaryalert", "autoupdatecheck", "desktopnotifications"})
        settings.WriteBool("Settings", key, base++ % 2 != 0);
}

void TestWriteBatch::oneReplacementForManyWrites() {
    QVERIFY(writeAll(path(), "; kept\n[Account]\nUsername=x\n"));
    ReplacementCounter counter(m_dir->path(), "vantiro.ini");
    QVERIFY(counter.isWatching());
    IniSettings settings;
    settings.setIniFile(path());

    // Without a batch every write replaces the file.
    writeSave(settings, 10);
    QCOMPARE(counter.replacements(), 9);

    {
        IniSettings::WriteBatch batch(settings);
        writeSave(settings, 20);
        QCOMPARE(counter.replacements(), 0);
        batch.commit();
    }
    QCOMPARE(counter.replacements(), 1);
    QCOMPARE(readAll(path()), QByteArray("; kept\n[Account]\nUsername=x\n"
                                         "[Layout]\nmfl=20\nmft=21\nmfh=22\nmfw=23\n"
                                         "[Settings]\nautologin=0\nautorefresh=1\n"
                                         "summaryalert=0\nautoupdatecheck=1\n"
                                         "desktopnotifications=0\n"));
    // Nothing of the batch's is left beside the file.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("vantiro.ini")});
}

void TestWriteBatch::readsSeeTheBatch() {
    QVERIFY(writeAll(path(), "[Layout]\nmfl=1\n"));
    IniSettings settings;
    settings.setIniFile(path());
    IniSettings::WriteBatch batch(settings);
    settings.WriteInteger("Layout", "mfl", 5);
    settings.WriteInteger("layout ", "MFL", 6); // the same key, as the file matches names
    settings.WriteString("Account", "Username", QStringLiteral("ann"));
    QCOMPARE(settings.ReadInteger("LAYOUT", "mfl", 0), 6);
    QCOMPARE(settings.ReadString("Account", "Username", {}), QStringLiteral("ann"));
    QCOMPARE(readAll(path()), QByteArray("[Layout]\nmfl=1\n"));
    batch.commit();
    QCOMPARE(readAll(path()), "[Layout]\nmfl=6\n[Account]\nUsername=" +
                                  StringCipher::fromBuildSettings().EncodeString("ann") + '\n');
}

// A Save that ends half-way (an error before the commit) leaves the file as it was.
void TestWriteBatch::batchWithoutCommitWritesNothing() {
    const QByteArray before = "[Layout]\nmfl=1\n";
    QVERIFY(writeAll(path(), before));
    IniSettings settings;
    settings.setIniFile(path());
    {
        IniSettings::WriteBatch batch(settings);
        writeSave(settings, 30);
    }
    QCOMPARE(readAll(path()), before);
    QCOMPARE(settings.ReadInteger("Layout", "mfl", 0), 1);
    // Writes after it are written at once again.
    settings.WriteInteger("Layout", "mft", 2);
    QCOMPARE(readAll(path()), QByteArray("[Layout]\nmfl=1\nmft=2\n"));
}

void TestWriteBatch::innerBatchJoinsTheOuter() {
    ReplacementCounter counter(m_dir->path(), "vantiro.ini");
    QVERIFY(counter.isWatching());
    IniSettings settings;
    settings.setIniFile(path());
    {
        IniSettings::WriteBatch outer(settings);
        settings.WriteInteger("Layout", "mfl", 1);
        {
            IniSettings::WriteBatch inner(settings);
            settings.WriteInteger("Layout", "mft", 2);
            inner.commit();
        }
        QCOMPARE(counter.replacements(), 0);
        QVERIFY(!QFile::exists(path()));
        outer.commit();
    }
    QCOMPARE(counter.replacements(), 1);
    QCOMPARE(readAll(path()), QByteArray("[Layout]\nmfl=1\nmft=2\n"));
}

// Within a snapshot, as when a report is loaded, a batch of the texts already there replaces
// nothing; one changed key is one replacement.
void TestWriteBatch::unchangedBatchLeavesTheFile() {
    IniSettings settings;
    settings.setIniFile(path());
    writeSave(settings, 40);
    ReplacementCounter counter(m_dir->path(), "vantiro.ini");
    QVERIFY(counter.isWatching());
    for (const bool inSnapshot : {false, true}) {
        std::optional<IniSettings::SnapshotScope> snapshot;
        if (inSnapshot)
            snapshot.emplace(settings);
        IniSettings::WriteBatch batch(settings);
        writeSave(settings, 40);
        batch.commit();
        QCOMPARE(counter.replacements(), 0);
    }
    const IniSettings::SnapshotScope snapshot(settings);
    IniSettings::WriteBatch batch(settings);
    writeSave(settings, 40);
    settings.WriteInteger("Layout", "mfw", 7);
    // Changed and changed back: the last write counts.
    settings.WriteInteger("Layout", "mfl", 1);
    settings.WriteInteger("Layout", "mfl", 40);
    batch.commit();
    QCOMPARE(counter.replacements(), 1);
    QCOMPARE(settings.ReadInteger("Layout", "mfw", 0), 7);
    QCOMPARE(settings.ReadInteger("Layout", "mfl", 0), 40);
    QVERIFY(readAll(path()).contains("\nmfl=40\n"));
    QVERIFY(readAll(path()).contains("\nmfw=7\n"));
    QCOMPARE(IniSettings().ReadInteger("Layout", "mfw", 0), 0); // no file: the default
}

// A commit that cannot replace the file says so, as a single write would, and leaves every key
// as it was.
void TestWriteBatch::refusedCommitWritesNone() {
    const QString folder = m_dir->filePath(QStringLiteral("program"));
    QVERIFY(QDir().mkpath(folder));
    const QString ini = folder + QStringLiteral("/vantiro.ini");
    const QByteArray before = "[Layout]\nmfl=1\n[Settings]\nautologin=1\n";
    QVERIFY(writeAll(ini, before));
    const UnwritablePath readOnly(folder);
    if (!readOnly.isDone())
        QSKIP(qPrintable(readOnly.error()));
    IniSettings settings;
    settings.setIniFile(ini);
    IniSettings::WriteBatch batch(settings);
    writeSave(settings, 50);
    try {
        batch.commit();
        QFAIL("the commit was not refused");
    } catch (const IniFileError &error) {
        QCOMPARE(error.message(), QStringLiteral("Unable to write to ") + ini);
    }
    QCOMPARE(readAll(ini), before);
    QCOMPARE(settings.ReadInteger("Layout", "mfl", 0), 1);
}

// A kill between making the temporary file and renaming it leaves ".vantiro.ini.XXXXXX";
// the next start removes such files, and nothing else.
void TestWriteBatch::leftoversAreRemoved() {
    const QDir folder(m_dir->path());
    const QStringList ours{QStringLiteral(".vantiro.ini.a1B2c3"),
                           QStringLiteral(".vantiro.ini.XXXXXX")};
    const QStringList others{
        QStringLiteral("vantiro.ini"),          QStringLiteral(".vantiro.ini.abc"),
        QStringLiteral(".vantiro.ini.abcdefg"), QStringLiteral(".vantiro.ini.ab-def"),
        QStringLiteral(".other.ini.a1B2c3"),    QStringLiteral("x.vantiro.ini.a1B2c3")};
    for (const QString &name : ours + others)
        QVERIFY(writeAll(folder.filePath(name), "x"));
    QVERIFY(folder.mkdir(QStringLiteral(".vantiro.ini.Folder")));
    IniSettings settings;
    settings.setIniFile(path());
    settings.removeLeftovers();
    QStringList expected = others;
    expected << QStringLiteral(".vantiro.ini.Folder");
    expected.sort();
    QCOMPARE(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             expected);
}

VANTIRO_TEST_CLASS(TestWriteBatch)

#include "TestWriteBatch.moc"
