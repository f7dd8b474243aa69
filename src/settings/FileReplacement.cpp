#include "settings/FileReplacement.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QByteArray FileReplacement::temporaryPrefix(const QByteArray &target) {
    const qsizetype slash = target.lastIndexOf('/');
    return '.' + target.mid(slash + 1) + '.';
}

bool FileReplacement::isTemporaryName(const QByteArray &name, const QByteArray &prefix) {
    if (name.size() != prefix.size() + TemporarySuffixLength || !name.startsWith(prefix))
        return false;
    for (qsizetype i = prefix.size(); i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

int FileReplacement::giveTo(int fd, Owner owner) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return errno;
    if (st.st_uid == owner.user && st.st_gid == owner.group)
        return 0;
    return ::fchown(fd, owner.user, owner.group) == 0 ? 0 : errno;
}

int FileReplacement::replace(const QByteArray &target, const QByteArray &data, mode_t mode,
                             std::optional<Owner> owner) {
    const qsizetype slash = target.lastIndexOf('/');
    QByteArray temporary = target.left(slash + 1) + temporaryPrefix(target) + "XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = owner ? giveTo(fd, *owner) : 0;
    // After fchown(), which may clear set-id bits, so that the mode is exactly the one asked.
    if (!error && ::fchmod(fd, mode) != 0)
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

int FileReplacement::removeLeftovers(const QByteArray &target) {
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArrayLiteral(".") : target.left(slash + 1);
    const QByteArray prefix = temporaryPrefix(target);
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return 0;
    int removed = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        struct stat st {};
        // Only files: never a folder or anything else someone named alike.
        if (isTemporaryName(name, prefix) &&
            ::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode) && ::unlinkat(::dirfd(dir), entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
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
