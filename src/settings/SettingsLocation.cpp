/*
 * Chooses the settings file's path and, when a folder install has lost write access to its own
 * folder, copies the old file to the user's configuration folder. locate() makes the decision,
 * configFile() builds the path and creates its folder, and takeOver() copies and words the notice.
 * Asking for a location can therefore change the disk, through resolve() as well, which drops the
 * notice.
 */
#include "settings/SettingsLocation.h"

#include "core/FolderAccess.h"
#include "settings/FileReplacement.h"
#include "settings/SettingsLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

// Creates folder and any missing parents with mode 0700; folders that exist stay as they are.
void makePrivateFolder(const QString &folder) {
    // Each pass creates one more leading part of the path. The search starts at index 2 to skip
    // the root slash: "/home/u/.config" gives "/home", "/home/u", then the whole path when no
    // slash is left. A failure is only logged and the loop goes on.
    const QString clean = QDir::cleanPath(folder);
    qsizetype pos = 1;
    while (pos >= 0) {
        pos = clean.indexOf(u'/', pos + 1);
        const QString part = pos < 0 ? clean : clean.left(pos);
        const QByteArray native = QFile::encodeName(part);
        if (::mkdir(native.constData(), S_IRWXU) != 0 && errno != EEXIST)
            qCDebug(lcSettings) << "cannot create settings folder" << part;
    }
}

// lstat does not follow links, so a dangling symbolic link counts as existing and is not replaced
// by a copy.
bool exists(const QString &path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

QString SettingsLocation::resolve(const QString &programFolder, Install install) {
    return locate(programFolder, install).path;
}

SettingsLocation::Resolution SettingsLocation::locate(const QString &programFolder,
                                                      Install install) {
    // Root can write to /usr/bin: a packaged program must not put its settings there.
    if (install == Install::Folder && FolderAccess::isWritable(programFolder))
        return {QDir(programFolder).filePath(QLatin1String(FileName)), {}};
    const QString file = configFile();
    if (install == Install::Packaged)
        return {file, {}};
    const QString stranded = QDir(programFolder).filePath(QLatin1String(FileName));
    // An existing configuration file wins over the stranded one. This also makes the copy happen
    // once, since the next start finds the file it wrote.
    if (!QFileInfo(stranded).isFile() || exists(file))
        return {file, {}};
    return {file, takeOver(stranded, file)};
}

QString SettingsLocation::configFile() {
    // Relative values of XDG_CONFIG_HOME are invalid and ignored, as the base-directory rules say.
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configHome.isEmpty() || !QDir::isAbsolutePath(configHome))
        configHome = QDir::homePath() + QStringLiteral("/.config");
    const QString folder = QDir(configHome).filePath(QStringLiteral("vantiro"));
    makePrivateFolder(folder);
    return QDir(folder).filePath(QLatin1String(FileName));
}

QString SettingsLocation::takeOver(const QString &stranded, const QString &configFile) {
    const QString from = QDir::toNativeSeparators(stranded);
    const QString to = QDir::toNativeSeparators(configFile);
    QFile old(stranded);
    QByteArray content;
    // An errno value, 0 for success. Any failure to open is reported as EACCES. readAll() returns
    // what it got even after a read error, so error() is checked to keep a partial file from being
    // copied.
    int error = 0;
    if (!old.open(QIODevice::ReadOnly))
        error = EACCES;
    else if (content = old.readAll(); old.error() != QFileDevice::NoError)
        error = EIO;
    else
        error = FileReplacement::replace(QFile::encodeName(configFile), content, S_IRUSR | S_IWUSR);
    if (error == 0) {
        qCDebug(lcSettings) << "settings copied from" << stranded << "to" << configFile;
        return tr("The folder of %1 can no longer be written to, so the settings cannot be saved "
                  "there. They have been copied to %2, where they are saved from now on.")
            .arg(from, to);
    }
    qCDebug(lcSettings) << "settings not copied from" << stranded << std::strerror(error);
    return tr("The folder of %1 can no longer be written to, so the settings cannot be saved "
              "there, and they could not be copied to %2 (%3). The settings are saved in %2 "
              "from now on.")
        .arg(from, to, QString::fromLocal8Bit(std::strerror(error)));
}
