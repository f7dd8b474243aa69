#include "shell/InstanceLock.h"

#include "shell/ShellLog.h"

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>

#include <cerrno>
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
    const QByteArray path = QFile::encodeName(m_path);
    // Twice at most: once more when the holder removed the file between its opening and locking,
    // or when the name was not a file of this user's and has been removed.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Never through a link: where the runtime folder is the shared temporary folder, the
        // name could point at another file of the user's.
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && errno == ELOOP) {
            ::unlink(path.constData());
            continue;
        }
        if (fd < 0)
            return false;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return false;
        }
        if (!isOwnFileAt(fd, path)) {
            ::close(fd);
            continue;
        }
        // What the file says is for people only: a failed write does not matter.
        const QByteArray text = holderText();
        if (::ftruncate(fd, 0) != 0 || ::write(fd, text.constData(), size_t(text.size())) < 0)
            qCDebug(lcShell) << "could not name the holder in" << m_path;
        m_fd = fd;
        return true;
    }
    return false;
}
