/*
 * Blocks writing to a path by one of two ways chosen by the effective user: permission bits for a
 * normal user, mounts for root. The constructor does the work and notes in m_modeChanged or
 * m_mounted what the destructor has to undo. The first failure is kept in m_error, on which
 * isDone() rests.
 */
#include "UnwritablePath.h"

#include "PrivateMountNamespace.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// An entry of a folder, opened before the folder's read-only mount covers it: its descriptor
// still leads to the writable mount beneath.
struct OpenedEntry {
    QByteArray path;
    int fd = -1;
};

std::vector<OpenedEntry> openEntries(const QString &folder) {
    std::vector<OpenedEntry> entries;
    const QDir dir(folder);
    // Hidden and System bring in dot files, sockets and the like; an entry left out here would
    // stay read-only under the folder's mount. Symbolic links are skipped, as a mount on one would
    // land on its target.
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                            QDir::System | QDir::NoSymLinks);
    for (const QString &name : names) {
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        // O_PATH needs no read permission on the entry. A failed open is stored as -1 and reported
        // by mountReadOnly().
        entries.push_back({path, ::open(path.constData(), O_PATH | O_CLOEXEC | O_NOFOLLOW)});
    }
    return entries;
}

} // namespace

UnwritablePath::UnwritablePath(const QString &path)
    : m_path(path) {
    if (::geteuid() == 0)
        mountReadOnly();
    else
        takeAwayWriteBits();
}

UnwritablePath::~UnwritablePath() {
    const QByteArray native = QFile::encodeName(m_path);
    if (m_mounted)
        ::umount2(native.constData(), MNT_DETACH); // the entries' mounts go with it
    if (m_modeChanged)
        ::chmod(native.constData(), m_oldMode);
}

void UnwritablePath::fail(const QString &what) {
    m_error = QStringLiteral("cannot %1 %2: %3")
                  .arg(what, m_path, QString::fromLocal8Bit(std::strerror(errno)));
}

void UnwritablePath::takeAwayWriteBits() {
    const QByteArray native = QFile::encodeName(m_path);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0)
        return fail(QStringLiteral("read the permission bits of"));
    m_oldMode = info.st_mode & 07777;
    // For example, 0755 becomes 0555.
    if (::chmod(native.constData(), m_oldMode & ~mode_t(0222)) != 0)
        return fail(QStringLiteral("take the write permission bits from"));
    m_modeChanged = true;
}

void UnwritablePath::mountReadOnly() {
    const QByteArray native = QFile::encodeName(m_path);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0)
        return fail(QStringLiteral("find"));
    if (QString error; !enterPrivateMountNamespace(error)) {
        m_error = error;
        return;
    }
    std::vector<OpenedEntry> entries;
    if (S_ISDIR(info.st_mode))
        entries = openEntries(m_path);

    // Two calls are needed: the kernel ignores MS_RDONLY while it creates a bind mount, so the
    // flag is set by the remount that follows.
    if (::mount(native.constData(), native.constData(), nullptr, MS_BIND, nullptr) != 0) {
        fail(QStringLiteral("bind-mount"));
    } else {
        // Set before the remount, so that the destructor removes the bind mount even if the
        // remount fails.
        m_mounted = true;
        if (::mount(nullptr, native.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                    nullptr) != 0)
            fail(QStringLiteral("remount read-only"));
    }
    // Runs after a failure too, because the descriptors still have to be closed; isDone() then
    // keeps further mounts from being tried.
    for (const OpenedEntry &entry : entries) {
        const QByteArray source = "/proc/self/fd/" + QByteArray::number(entry.fd);
        if (isDone() && (entry.fd < 0 || ::mount(source.constData(), entry.path.constData(),
                                                 nullptr, MS_BIND, nullptr) != 0))
            fail(QStringLiteral("bind-mount writable again an entry of"));
        if (entry.fd >= 0)
            ::close(entry.fd);
    }
}
