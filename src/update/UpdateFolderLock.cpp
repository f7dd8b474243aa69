/*
 * Holds an flock on a folder through one descriptor, whose closing releases the lock unless a
 * child process has inherited a copy.
 */
#include "update/UpdateFolderLock.h"

#include <QFile>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

UpdateFolderLock::UpdateFolderLock(const QString &folder, Kind kind)
    : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    m_held = m_fd >= 0 && ::flock(m_fd, (kind == Kind::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0;
}

UpdateFolderLock::~UpdateFolderLock() {
    if (m_fd >= 0)
        ::close(m_fd);
}

void UpdateFolderLock::passToChildren() const {
    // Zero clears the close-on-exec flag set at opening.
    if (m_fd >= 0)
        ::fcntl(m_fd, F_SETFD, 0);
}
