#include "settings/SettingsLocation.h"

#include "core/FolderAccess.h"
#include "settings/SettingsLog.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>

namespace {

// Creates folder and any missing parents with mode 0700; folders that exist stay as they are.
void makePrivateFolder(const QString &folder) {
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

} // namespace

QString SettingsLocation::resolve(const QString &programFolder, Install install) {
    // Root can write to /usr/bin: a packaged program must not put its settings there.
    if (install == Install::Folder && FolderAccess::isWritable(programFolder))
        return QDir(programFolder).filePath(QLatin1String(FileName));

    // Relative values of XDG_CONFIG_HOME are invalid and ignored, as the base-directory rules say.
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configHome.isEmpty() || !QDir::isAbsolutePath(configHome))
        configHome = QDir::homePath() + QStringLiteral("/.config");
    const QString folder = QDir(configHome).filePath(QStringLiteral("vantiro"));
    makePrivateFolder(folder);
    return QDir(folder).filePath(QLatin1String(FileName));
}
