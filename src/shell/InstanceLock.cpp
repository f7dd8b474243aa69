#include "shell/InstanceLock.h"

#include "shell/ShellLog.h"

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Whether fd is a file of this user's, and still the one at path: a holder that ends removes
// its file, and a lock taken on the removed file would keep nobody out.
bool isOwnFileAt(int fd, const QByteArray &path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::getuid() &&
           ::lstat(path.constData(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

QByteArray holderText() {
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
           QCoreApplication::applicationName().toUtf8() + '\n' +
           QSysInfo::machineHostName().toUtf8() + '\n';
}

} // namespace

InstanceLock::InstanceLock(QString path)
    : m_path(std::move(path)) {}

InstanceLock::~InstanceLock() {
    unlock();
}

void InstanceLock::unlock() {
    if (m_fd < 0)
        return;
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(std::exchange(m_fd, -1));
}

bool InstanceLock::tryLock() {
    if (m_fd >= 0)
        return true;
    m_error.clear();
    const QByteArray path = QFile::encodeName(m_path);
    // what names the path as %1 and the system's reason as %2.
    auto failed = [this](const QString &what) {
        m_error = what.arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    };
    // Twice at most: once more when the holder removed the file between its opening and locking,
    // or when the name was not a file of this user's and has been removed.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Never through a link, which could point at another file of the user's.
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && (errno == ELOOP || errno == EACCES)) {
            const int openError = errno;
            struct stat named {};
            if (::lstat(path.constData(), &named) != 0) {
                errno = openError; // nothing there: the folder is closed to this user
                return failed(tr("Cannot create the lock file %1: %2"));
            }
            // A link, or a file of another user's: not this program's lock.
            if (::unlink(path.constData()) != 0)
                return failed(tr("Cannot remove the foreign file %1: %2"));
            continue;
        }
        if (fd < 0)
            return failed(tr("Cannot create the lock file %1: %2"));
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int lockError = errno;
            const bool own = isOwnFileAt(fd, path);
            ::close(fd);
            if (lockError == EWOULDBLOCK && own)
                return false; // another copy holds it
            if (!own && ::unlink(path.constData()) == 0)
                continue;
            errno = lockError;
            return failed(tr("Cannot lock %1: %2"));
        }
        if (!isOwnFileAt(fd, path)) {
            ::close(fd);
            struct stat named {};
            if (::lstat(path.constData(), &named) == 0 && named.st_uid != ::getuid())
                ::unlink(path.constData());
            continue;
        }
        // What the file says is for people only: a failed write does not matter.
        const QByteArray text = holderText();
        if (::ftruncate(fd, 0) != 0 || ::write(fd, text.constData(), size_t(text.size())) < 0)
            qCDebug(lcShell) << "could not name the holder in" << m_path;
        m_fd = fd;
        return true;
    }
    errno = EEXIST;
    return failed(tr("Another user's file stands at %1: %2"));
}
