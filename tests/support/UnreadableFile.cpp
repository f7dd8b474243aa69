/*
 * Takes a file's read bits away in the constructor and, for root, two capabilities of the calling
 * thread as well; the destructor undoes whichever of the two steps succeeded. Since capabilities
 * belong to a thread, the object has to be destroyed on the thread that made it.
 */
#include "UnreadableFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The calling thread's capabilities (glibc has no wrapper for these calls).
bool readCapabilities(__user_cap_data_struct *data) {
    // Process id 0 means the calling thread; version 3 of the interface transfers an array of
    // _LINUX_CAPABILITY_U32S_3 elements.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

bool writeCapabilities(__user_cap_data_struct *data) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
}

} // namespace

UnreadableFile::UnreadableFile(const QString &path)
    : m_path(path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0) {
        fail(QStringLiteral("read the permission bits of"));
        return;
    }
    m_oldMode = info.st_mode & 07777;
    // For example, 0644 becomes 0200: the write bit stays.
    if (::chmod(native.constData(), m_oldMode & ~mode_t(0444)) != 0) {
        fail(QStringLiteral("take the read permission bits from"));
        return;
    }
    m_modeChanged = true;
    if (::geteuid() == 0 && !layAsideReadOverride())
        fail(QStringLiteral("lay aside root's read override for"));
}

UnreadableFile::~UnreadableFile() {
    if (m_capabilitiesChanged)
        writeCapabilities(m_oldCapabilities);
    if (m_modeChanged)
        ::chmod(QFile::encodeName(m_path).constData(), m_oldMode);
}

bool UnreadableFile::layAsideReadOverride() {
    if (!readCapabilities(m_oldCapabilities))
        return false;
    __user_cap_data_struct lowered[_LINUX_CAPABILITY_U32S_3];
    std::memcpy(lowered, m_oldCapabilities, sizeof lowered);
    // Only the effective set is lowered. The permitted set keeps both capabilities, which is what
    // lets the destructor raise them again.
    lowered[CAP_TO_INDEX(CAP_DAC_OVERRIDE)].effective &= ~CAP_TO_MASK(CAP_DAC_OVERRIDE);
    lowered[CAP_TO_INDEX(CAP_DAC_READ_SEARCH)].effective &= ~CAP_TO_MASK(CAP_DAC_READ_SEARCH);
    if (!writeCapabilities(lowered))
        return false;
    m_capabilitiesChanged = true;
    return true;
}

// Reads errno, so it has to be called straight after the call that failed.
void UnreadableFile::fail(const QString &what) {
    m_error = QStringLiteral("cannot %1 %2: %3")
                  .arg(what, m_path, QString::fromLocal8Bit(std::strerror(errno)));
}
