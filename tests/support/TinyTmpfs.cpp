/*
 * Mounts a tmpfs over the folder in the constructor and takes it off in the destructor; a step
 * that fails leaves its reason in m_error and m_mounted false, so nothing is unmounted then.
 */
#include "TinyTmpfs.h"

#include "PrivateMountNamespace.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

TinyTmpfs::TinyTmpfs(const QString &folder, const QByteArray &options)
    : m_folder(folder) {
    if (::geteuid() != 0) {
        m_error = QStringLiteral("filling a disk needs a tmpfs of its own, which only root may "
                                 "mount");
        return;
    }
    if (!enterPrivateMountNamespace(m_error))
        return;
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) !=
        0) {
        m_error = QStringLiteral("cannot mount a tmpfs on %1: %2")
                      .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
}

TinyTmpfs::~TinyTmpfs() {
    // MNT_DETACH works even while files on the mount are still open, where a plain unmount would
    // fail as busy.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}
