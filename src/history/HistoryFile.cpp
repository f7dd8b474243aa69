/*
 * Handles the history's database and its companion files as one set: made private, moved or
 * removed together. prepare() has to run before SQLite opens the path; when the file proves
 * damaged, setAside() frees the name for a new one. Failures come back as a text, an empty name or
 * false.
 */
#include "history/HistoryFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t PrivateFile = 0600;
constexpr mode_t PrivateFolder = 0700;

bool isSymbolicLink(const QByteArray &path) {
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Takes the group's and others' access away from an existing file (not through a link).
void makePrivate(const QByteArray &path) {
    struct stat info {};
    // Masking with 0600 only takes bits away: 0644 becomes 0600, and a read-only 0444 becomes 0400
    // without gaining the right to write.
    if (::lstat(path.constData(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 077) != 0)
        ::chmod(path.constData(), info.st_mode & PrivateFile);
}

QString makeFolder(const QString &folder) {
    if (QFileInfo(folder).isDir())
        return {};
    const QString parent = QFileInfo(folder).absolutePath();
    // Only the last folder gets 0700; missing parents are made with the usual mode. EEXIST passes,
    // as another process may have made the folder since the check above.
    if (!QDir().mkpath(parent) ||
        (::mkdir(QFile::encodeName(folder).constData(), PrivateFolder) != 0 && errno != EEXIST))
        return HistoryFile::tr("cannot create the history's folder %1").arg(folder);
    return {};
}

} // namespace

QStringList HistoryFile::companionSuffixes() {
    return {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};
}

QStringList HistoryFile::namesOf(const QString &path) {
    QStringList names{path};
    for (const QString &suffix : companionSuffixes())
        names << path + suffix;
    return names;
}

QString HistoryFile::prepare(const QString &path) {
    const QString folderError = makeFolder(QFileInfo(path).absolutePath());
    if (!folderError.isEmpty())
        return folderError;
    const QStringList names = namesOf(path);
    for (const QString &name : names)
        if (isSymbolicLink(QFile::encodeName(name)))
            return tr("%1 is a symbolic link; the history is kept only in a file of its own")
                .arg(name);
    const QByteArray file = QFile::encodeName(path);
    // O_EXCL tells a new file from an existing one: only a new one goes through fchmod() here, and
    // one that exists keeps its contents and is left to makePrivate() below.
    const int fd =
        ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, PrivateFile);
    if (fd >= 0) {
        // The umask may have taken bits away; SQLite copies this mode to the files it adds.
        ::fchmod(fd, PrivateFile);
        ::close(fd);
    } else if (errno != EEXIST) {
        return tr("cannot create %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    }
    for (const QString &name : names)
        makePrivate(QFile::encodeName(name));
    return {};
}

QString HistoryFile::setAsideName(const QString &path, const QDate &date) {
    const QString base = path + QStringLiteral(".damaged-") + date.toString(Qt::ISODate);
    QString name = base;
    // exists() follows links and says no for one that points nowhere, so isSymLink() is asked too.
    for (int number = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++number)
        name = base + QStringLiteral("-%1").arg(number);
    return name;
}

QString HistoryFile::setAside(const QString &path, const QDate &date) {
    const QString target = setAsideName(path, date);
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) != 0)
        return {};
    // A log or index left beside it belongs to the damaged file, not to the new one.
    for (const QString &suffix : companionSuffixes())
        if (QFileInfo::exists(path + suffix))
            ::rename(QFile::encodeName(path + suffix).constData(),
                     QFile::encodeName(target + suffix).constData());
    return target;
}

bool HistoryFile::remove(const QString &path) {
    bool removed = true;
    // A name that is not there counts as removed, and a failure does not end the loop, so the
    // remaining files are still tried.
    for (const QString &name : namesOf(path))
        if (::unlink(QFile::encodeName(name).constData()) != 0 && errno != ENOENT)
            removed = false;
    return removed;
}
