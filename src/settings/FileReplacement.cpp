/*
 * Fills a temporary file and renames it over the target, where the first errno met after opening
 * skips the later steps except the close, and works out a new file's mode from the umask.
 */
#include "settings/FileReplacement.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int FileReplacement::replace(const QByteArray &target, const QByteArray &data, mode_t mode) {
    const qsizetype slash = target.lastIndexOf('/');
    // rename() cannot cross file systems, hence the target's own folder. "/a/b.ini" gives
    // "/a/.b.ini.XXXXXX"; without a slash, lastIndexOf() gives -1 and the name starts with the
    // dot.
    QByteArray temporary = target.left(slash + 1) + '.' + target.mid(slash + 1) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = 0;
    // mkostemp() makes the file with mode 0600; fchmod() then sets the exact mode, which the umask
    // does not cut.
    if (::fchmod(fd, mode) != 0)
        error = errno;
    for (qsizetype done = 0; !error && done < data.size();) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n > 0)
            done += n;
        else if (n == 0)
            error = ENOSPC;
        else if (errno != EINTR)
            error = errno;
    }
    // Synced before the rename, so that after a crash the target's name does not stand for data
    // that never reached the disk.
    if (!error && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error && ::rename(temporary.constData(), target.constData()) != 0)
        error = errno;
    if (error)
        ::unlink(temporary.constData());
    return error;
}

mode_t FileReplacement::newFileMode() {
    return 0666 & ~currentUmask();
}

// umask() can only be read by setting it, and another thread making a file between setting it
// and setting it back would get a mask of 0. The kernel shows the mask in /proc/self/status
// ("Umask:\t0022"), near its top.
mode_t FileReplacement::currentUmask() {
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return FallbackUmask;
    char status[4096];
    ssize_t size = 0;
    while (size < ssize_t(sizeof status) - 1) {
        const ssize_t n = ::read(fd, status + size, sizeof status - 1 - size_t(size));
        if (n > 0)
            size += n;
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(fd);
    // The loop leaves one byte free for this terminator, which strstr() needs.
    status[size] = '\0';
    const char *line = std::strstr(status, "\nUmask:");
    if (!line)
        return FallbackUmask;
    const char *digits = line + std::strlen("\nUmask:");
    char *end = nullptr;
    const unsigned long mask = std::strtoul(digits, &end, 8);
    // The text "0022" is read as octal 022, so newFileMode() gives 0644.
    return end == digits || mask > 0777 ? FallbackUmask : mode_t(mask);
}
