/*
 * Checks that the mode for new files follows the process's umask and that finding it out never
 * disturbs that mask. The umask belongs to the whole process, so the second test lets another
 * thread create files during the reads and saves and looks for one made without a mask.
 */
#include "SettingsTests.h"
#include "TestClass.h"

#include "settings/FileReplacement.h"
#include "settings/IniSettings.h"

#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Sets the process's umask until the object goes.
class ScopedUmask {
public:
    // umask() returns the mask it replaces, which is the value the destructor puts back.
    explicit ScopedUmask(mode_t mask)
        : m_old(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_old); }
    // A copy would restore the mask a second time, perhaps over a newer one.
    ScopedUmask(const ScopedUmask &) = delete;
    ScopedUmask &operator=(const ScopedUmask &) = delete;

private:
    mode_t m_old;
};

// 07777 drops the file type and keeps the permission bits. The failure value lies outside that
// range, so it cannot match an expected mode.
mode_t modeOf(const QByteArray &path) {
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

} // namespace

class TestFileReplacement : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newFileModeFollowsTheMask_data();
    void newFileModeFollowsTheMask();
    void otherThreadsKeepTheMaskWhileFilesAreSaved();
};

// The expected mode is 0666 without the mask's bits: 027 clears group write and all of others,
// leaving 0640.
void TestFileReplacement::newFileModeFollowsTheMask_data() {
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("mode");
    QTest::newRow("022") << 022 << 0644;
    QTest::newRow("027") << 027 << 0640;
    QTest::newRow("077") << 077 << 0600;
    QTest::newRow("none") << 0 << 0666;
}

void TestFileReplacement::newFileModeFollowsTheMask() {
    QFETCH(int, mask);
    QFETCH(int, mode);
    const ScopedUmask scoped{mode_t(mask)};
    QCOMPARE(FileReplacement::newFileMode(), mode_t(mode));
    // Setting the same mask again returns the current one, which shows that newFileMode() left it
    // alone.
    QCOMPARE(::umask(mode_t(mask)), mode_t(mask));

    // A replaced file that did not exist gets that mode.
    QTemporaryDir folder;
    const QByteArray target = QFile::encodeName(folder.filePath(QStringLiteral("report.csv")));
    QCOMPARE(FileReplacement::replace(target, "a,b\r\n", FileReplacement::newFileMode()), 0);
    QCOMPARE(modeOf(target), mode_t(mode));
}

// While the program reads the mode for a new file and saves its settings, another thread that
// makes files of its own gets them with the process's mask, never with none.
void TestFileReplacement::otherThreadsKeepTheMaskWhileFilesAreSaved() {
    const ScopedUmask scoped(022);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    IniSettings settings;
    settings.setIniFile(folder.filePath(QStringLiteral("vantiro.ini")));
    const QByteArray made = QFile::encodeName(folder.filePath(QStringLiteral("made-by-thread")));

    std::atomic<bool> started = false;
    std::atomic<bool> done = false;
    std::atomic<int> unmasked = 0;
    std::thread maker([&] {
        while (!done) {
            // O_EXCL makes the open fail unless it creates the file, so the mode seen comes from
            // the mask at that moment. Under 022 that is 0644; 0666 appears only if the mask was
            // 0.
            const int fd = ::open(made.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0)
                continue;
            struct stat st {};
            if (::fstat(fd, &st) == 0 && (st.st_mode & 07777) == 0666)
                ++unmasked;
            ::close(fd);
            ::unlink(made.constData());
            // Set after a full pass, so the saves below start once the thread is really making
            // files.
            started = true;
        }
    });
    while (!started)
        std::this_thread::yield();

    // Mistakes are counted instead of compared in the loop: a failed QCOMPARE would return while
    // the thread is still joinable, and its destructor would end the program.
    int wrongModes = 0;
    for (int save = 0; save < 200; ++save) {
        for (int read = 0; read < 50; ++read)
            wrongModes += FileReplacement::newFileMode() == 0644 ? 0 : 1;
        settings.WriteInteger(QStringLiteral("Layout"), QStringLiteral("mfh"), 400 + save);
    }
    done = true;
    maker.join();

    QCOMPARE(wrongModes, 0);
    QCOMPARE(unmasked.load(), 0);
    // The last save writes 400 + 199.
    QCOMPARE(settings.ReadInteger(QStringLiteral("Layout"), QStringLiteral("mfh"), 0), 599);
}

VANTIRO_TEST_CLASS(TestFileReplacement)

#include "TestFileReplacement.moc"
