/*
 * Checks which path SettingsLocation picks for vantiro.ini, using a program folder and a
 * configuration folder inside one temporary folder. XDG_CONFIG_HOME is pointed there for each
 * test, and UnwritablePath takes away write access where a case needs it. resolve() gives just the
 * path, while locate() also gives the notice for the user when settings had to move. Files must be
 * put in place before their folder is made unwritable, and a test is skipped where that cannot be
 * done.
 */
#include "SettingsTests.h"
#include "TestClass.h"

#include "UnwritablePath.h"

#include "settings/IniSettings.h"
#include "settings/SettingsLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

// Where the settings file is: beside the program, or in the user's configuration folder when
// the program's folder cannot be written.
class TestSettingsLocation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void besideProgram();
    void inConfigHomeWhenReadOnly();
    void inConfigHomeWhenPackaged();
    void strandedSettingsAreTakenOverOnce();
    void strandedSettingsThatCannotBeCopied();
    void configFileThereIsKept();

private:
    // The UnwritablePath objects are locals of the tests, so they are gone before this folder is
    // replaced or removed.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSettingsLocation::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestSettingsLocation::besideProgram() {
    const QString folder = m_dir->filePath("program");
    QVERIFY(QDir().mkpath(folder));
    // Names a folder that does not exist, so that the check at the end can show that it was not
    // created needlessly.
    const ScopedVariable configHome("XDG_CONFIG_HOME",
                                    QFile::encodeName(m_dir->filePath("config")));
    QCOMPARE(SettingsLocation::resolve(folder, SettingsLocation::Install::Folder),
             folder + "/vantiro.ini");
    QVERIFY(!QFileInfo::exists(m_dir->filePath("config")));
}

void TestSettingsLocation::inConfigHomeWhenReadOnly() {
    const QString folder = m_dir->filePath("program");
    QVERIFY(QDir().mkpath(folder));
    // Has to stay alive until the end of the test, as the folder is to be unwritable during
    // resolve().
    const UnwritablePath readOnly(folder);
    if (!readOnly.isDone())
        QSKIP(qPrintable(readOnly.error()));
    const QString configHome = m_dir->filePath("config");
    const ScopedVariable configHomeVariable("XDG_CONFIG_HOME", QFile::encodeName(configHome));

    const QString resolved = SettingsLocation::resolve(folder, SettingsLocation::Install::Folder);
    QCOMPARE(resolved, configHome + "/vantiro/vantiro.ini");
    struct stat st {};
    // Neither the configuration folder nor the one inside it existed, so resolve() must have
    // created both levels.
    QCOMPARE(::stat(QFile::encodeName(configHome + "/vantiro").constData(), &st), 0);
    QVERIFY(S_ISDIR(st.st_mode));
    // Settings hold account data, so nobody but the user may enter the folder.
    QCOMPARE(st.st_mode & 0777, mode_t(0700));

    // The settings work there.
    IniSettings settings;
    settings.setIniFile(resolved);
    settings.WriteInteger("Layout", "mfl", 4);
    QCOMPARE(settings.ReadInteger("Layout", "mfl", 0), 4);
}

void TestSettingsLocation::inConfigHomeWhenPackaged() {
    // A writable program folder (as /usr/bin is to root) still belongs to the package manager.
    const QString folder = m_dir->filePath("program");
    QVERIFY(QDir().mkpath(folder));
    const QString configHome = m_dir->filePath("config");
    const ScopedVariable configHomeVariable("XDG_CONFIG_HOME", QFile::encodeName(configHome));

    // The folder is writable here, so the install kind alone decides. With Install::Folder the
    // same layout gives the path beside the program.
    const QString resolved = SettingsLocation::resolve(folder, SettingsLocation::Install::Packaged);

    QCOMPARE(resolved, configHome + "/vantiro/vantiro.ini");
    QVERIFY(QFileInfo(configHome + "/vantiro").isDir());
    // Not even a file for trying out write access may be left in a packaged folder.
    QVERIFY(QDir(folder).isEmpty());
}

// A portable copy whose folder has become read-only: the settings there are kept, and the user
// is told once where they go from now on.
void TestSettingsLocation::strandedSettingsAreTakenOverOnce() {
    const QString folder = m_dir->filePath("program");
    QVERIFY(QDir().mkpath(folder));
    // Written through IniSettings, so that the copy can be checked both as bytes and by reading an
    // encoded string from it.
    IniSettings old;
    old.setIniFile(folder + "/vantiro.ini");
    old.WriteString("Account", "Username", QStringLiteral("ann"));
    old.WriteInteger("Layout", "mfl", 17);
    const QByteArray content = readAll(folder + "/vantiro.ini");
    // Readable by everyone on purpose: the copy must end up with 0600, which shows that it does
    // not take over the mode of its source.
    QCOMPARE(::chmod(QFile::encodeName(folder + "/vantiro.ini").constData(), 0644), 0);
    const UnwritablePath readOnly(folder);
    if (!readOnly.isDone())
        QSKIP(qPrintable(readOnly.error()));
    const QString configHome = m_dir->filePath("config");
    const ScopedVariable configHomeVariable("XDG_CONFIG_HOME", QFile::encodeName(configHome));

    const SettingsLocation::Resolution first =
        SettingsLocation::locate(folder, SettingsLocation::Install::Folder);
    const QString moved = configHome + "/vantiro/vantiro.ini";
    QCOMPARE(first.path, moved);
    QCOMPARE(first.notice, "The folder of " + folder +
                               "/vantiro.ini can no longer be written to, so the "
                               "settings cannot be saved there. They have been copied to " +
                               moved + ", where they are saved from now on.");
    // The copy is byte for byte, without parsing and writing the settings again.
    QCOMPARE(readAll(moved), content);
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(moved).constData(), &st), 0);
    // The mask 07777 takes in the set-id and sticky bits too, so exactly 0600 is required.
    QCOMPARE(st.st_mode & 07777, mode_t(0600));
    IniSettings settings;
    settings.setIniFile(first.path);
    QCOMPARE(settings.ReadString("Account", "Username", {}), QStringLiteral("ann"));
    QCOMPARE(settings.ReadInteger("Layout", "mfl", 0), 17);
    // Makes the copy differ from the old file. If the next locate() copied again, the 18 would
    // turn back into 17.
    settings.WriteInteger("Layout", "mfl", 18);

    // The next start uses the copy, with what was saved since, and says nothing.
    const SettingsLocation::Resolution next =
        SettingsLocation::locate(folder, SettingsLocation::Install::Folder);
    QCOMPARE(next.path, moved);
    // The notice depends on whether a copy was made. The file is already in the configuration
    // folder, so there is nothing to tell.
    QCOMPARE(next.notice, QString());
    QCOMPARE(settings.ReadInteger("Layout", "mfl", 0), 18);
    QCOMPARE(readAll(folder + "/vantiro.ini"), content);
}

void TestSettingsLocation::strandedSettingsThatCannotBeCopied() {
    const QString folder = m_dir->filePath("program");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeAll(folder + "/vantiro.ini", "[Layout]\nmfl=17\n"));
    const QString configHome = m_dir->filePath("config");
    // The folder must exist before it is made unwritable, so that it is the copying that fails and
    // not the creation of the folder.
    QVERIFY(QDir().mkpath(configHome + "/vantiro"));
    const UnwritablePath readOnly(folder);
    const UnwritablePath readOnlyConfig(configHome + "/vantiro");
    // Both must have worked. The two errors are joined so that the skip message tells of whichever
    // failed.
    if (!readOnly.isDone() || !readOnlyConfig.isDone())
        QSKIP(qPrintable(readOnly.error() + readOnlyConfig.error()));
    const ScopedVariable configHomeVariable("XDG_CONFIG_HOME", QFile::encodeName(configHome));

    const SettingsLocation::Resolution resolution =
        SettingsLocation::locate(folder, SettingsLocation::Install::Folder);
    const QString moved = configHome + "/vantiro/vantiro.ini";
    // How UnwritablePath makes it so: a read-only mount for root, permission bits otherwise.
    const int readOnlyError = ::geteuid() == 0 ? EROFS : EACCES;
    // The path is the new one even though the copy failed, because the old place cannot be saved
    // to at all.
    QCOMPARE(resolution.path, moved);
    QCOMPARE(resolution.notice,
             "The folder of " + folder +
                 "/vantiro.ini can no longer be written to, so the "
                 "settings cannot be saved there, and they could not be copied to " +
                 moved + " (" + QString::fromLocal8Bit(std::strerror(readOnlyError)) +
                 "). The settings are saved in " + moved + " from now on.");
    // A failed copy must not leave an empty or partial file, which the next start would take for
    // the settings in use.
    QVERIFY(!QFile::exists(moved));
}

// A settings file in the configuration folder is the one in use: nothing is copied over it.
void TestSettingsLocation::configFileThereIsKept() {
    const QString configHome = m_dir->filePath("config");
    QVERIFY(QDir().mkpath(configHome + "/vantiro"));
    const QString moved = configHome + "/vantiro/vantiro.ini";
    QVERIFY(writeAll(moved, "[Layout]\nmfl=2\n"));
    const ScopedVariable configHomeVariable("XDG_CONFIG_HOME", QFile::encodeName(configHome));
    for (const auto install :
         {SettingsLocation::Install::Folder, SettingsLocation::Install::Packaged}) {
        // Each kind gets a folder of its own, so the second pass starts without anything left from
        // the first.
        const QString folder = m_dir->filePath(install == SettingsLocation::Install::Folder
                                                   ? QStringLiteral("portable")
                                                   : QStringLiteral("packaged"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeAll(folder + "/vantiro.ini", "[Layout]\nmfl=1\n"));
        // Optional because only the Folder case needs it: a writable folder there would be chosen
        // itself, while Packaged goes to the configuration folder anyway. It ends with each pass
        // of the loop.
        std::optional<UnwritablePath> readOnly;
        if (install == SettingsLocation::Install::Folder) {
            readOnly.emplace(folder);
            if (!readOnly->isDone())
                QSKIP(qPrintable(readOnly->error()));
        }
        const SettingsLocation::Resolution resolution = SettingsLocation::locate(folder, install);
        QCOMPARE(resolution.path, moved);
        QCOMPARE(resolution.notice, QString());
        // The two files differ in one number, 2 against 1, so a copy over the file in use would
        // show here.
        QCOMPARE(readAll(moved), QByteArray("[Layout]\nmfl=2\n"));
    }
}

VANTIRO_TEST_CLASS(TestSettingsLocation)

#include "TestSettingsLocation.moc"
