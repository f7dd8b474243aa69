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

#include <memory>
#include <sys/stat.h>

// Where the settings file is: beside the program, or in the user's configuration folder when
// the program's folder cannot be written.
class TestSettingsLocation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void besideProgram();
    void inConfigHomeWhenReadOnly();
    void inConfigHomeWhenPackaged();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSettingsLocation::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestSettingsLocation::besideProgram() {
    const QString folder = m_dir->filePath("program");
    QVERIFY(QDir().mkpath(folder));
    const ScopedEnvironmentVariable configHome("XDG_CONFIG_HOME",
                                               QFile::encodeName(m_dir->filePath("config")));
    QCOMPARE(SettingsLocation::resolve(folder, SettingsLocation::Install::Folder),
             folder + "/vantiro.ini");
    QVERIFY(!QFileInfo::exists(m_dir->filePath("config")));
}

void TestSettingsLocation::inConfigHomeWhenReadOnly() {
    const QString folder = m_dir->filePath("program");
    QVERIFY(QDir().mkpath(folder));
    const UnwritablePath readOnly(folder);
    if (!readOnly.isDone())
        QSKIP(qPrintable(readOnly.error()));
    const QString configHome = m_dir->filePath("config");
    const ScopedEnvironmentVariable configHomeVariable("XDG_CONFIG_HOME",
                                                       QFile::encodeName(configHome));

    const QString resolved = SettingsLocation::resolve(folder, SettingsLocation::Install::Folder);
    QCOMPARE(resolved, configHome + "/vantiro/vantiro.ini");
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(configHome + "/vantiro").constData(), &st), 0);
    QVERIFY(S_ISDIR(st.st_mode));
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
    const ScopedEnvironmentVariable configHomeVariable("XDG_CONFIG_HOME",
                                                       QFile::encodeName(configHome));

    const QString resolved = SettingsLocation::resolve(folder, SettingsLocation::Install::Packaged);

    QCOMPARE(resolved, configHome + "/vantiro/vantiro.ini");
    QVERIFY(QFileInfo(configHome + "/vantiro").isDir());
    QVERIFY(QDir(folder).isEmpty());
}

VANTIRO_TEST_CLASS(TestSettingsLocation)

#include "TestSettingsLocation.moc"
