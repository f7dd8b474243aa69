/*
 * Bind-mounts a folder onto itself, makes that mount read-only, and detaches it in the destructor.
 * Only a folder that took both steps counts as mounted; a half-made mount is undone at once.
 */
#include "ReadOnlyMount.h"

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

ReadOnlyMount::ReadOnlyMount(const QString &folder)
    : m_folder(folder) {
    const QByteArray path = folder.toLocal8Bit();
    if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0) {
        m_error = QStringLiteral("cannot bind-mount %1: %2")
                      .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    // The first bind call does not apply MS_RDONLY, so the flag needs a remount.
    if (::mount(nullptr, path.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) !=
        0) {
        // The message is built before umount2(), which could change errno.
        m_error = QStringLiteral("cannot remount %1 read-only: %2")
                      .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        ::umount2(path.constData(), MNT_DETACH);
        return;
    }
    m_mounted = true;
}

ReadOnlyMount::~ReadOnlyMount() {
    if (m_mounted)
        ::umount2(m_folder.toLocal8Bit().constData(), MNT_DETACH);
}
