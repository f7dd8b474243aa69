/*
 * Turns update addresses into file paths beside the program and deletes such files by suffix, with
 * the folder path fixed at construction as the only state.
 */
#include "update/UpdateFolder.h"

#include "core/FolderAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

UpdateFolder::UpdateFolder(const QString &programPath)
    : m_path(QFileInfo(programPath).absolutePath()) {}

bool UpdateFolder::isWritable() const {
    return FolderAccess::isWritable(m_path);
}

QString UpdateFolder::fileNameOf(const QString &address) {
    const QString name = QUrl(address).fileName(QUrl::FullyDecoded);
    if (name.isEmpty() || name.contains(u'/') || name.contains(QChar(0)) ||
        name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return name;
}

QString UpdateFolder::tempFileFor(const QString &fileName) const {
    return fileInFolder(m_path, fileName + QLatin1String(TempSuffix));
}

QString UpdateFolder::fileInFolder(const QString &folder, const QString &fileName) {
    // The root folder already ends in "/".
    return folder.endsWith(u'/') ? folder + fileName : folder + u'/' + fileName;
}

void UpdateFolder::removeTempFiles() const {
    removeFilesEndingIn(QLatin1String(TempSuffix));
}

void UpdateFolder::removeLeftovers() const {
    removeFilesEndingIn(QLatin1String(TempSuffix));
    removeFilesEndingIn(QLatin1String(BackupSuffix));
}

void UpdateFolder::removeFilesEndingIn(const QString &suffix) const {
    const QDir folder(m_path);
    // QDir::System takes in broken links, QDir::Hidden names starting with a dot.
    const QStringList names =
        folder.entryList({QStringLiteral("*") + suffix},
                         QDir::Files | QDir::System | QDir::Hidden | QDir::CaseSensitive);
    // A removal that fails does not stop the others.
    for (const QString &name : names)
        QFile::remove(fileInFolder(m_path, name));
}
