/*
 * Reads a published file whole into memory by its bare name. The name is checked first, then the
 * opened file's type, and a refusal at either step looks the same to the caller as a file that
 * does not exist.
 */
#include "PublishedFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

PublishedFiles::PublishedFiles(std::filesystem::path folder)
    : m_folder(std::move(folder)) {}

// A ".." is refused anywhere, so "a..b" is not served either. A NUL byte must be refused because
// open would see the name end there.
bool PublishedFiles::isAcceptableName(std::string_view name) {
    return !name.empty() && name != "." && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}

std::optional<std::string> PublishedFiles::read(std::string_view name) const {
    if (m_folder.empty() || !isAcceptableName(name))
        return std::nullopt;
    const std::filesystem::path path = m_folder / std::string(name);
    // O_NOFOLLOW: a symbolic link is refused instead of followed out of the folder.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    std::optional<std::string> content;
    struct stat info {};
    // The type is taken from the open descriptor, so it describes the very file that is read.
    // O_NONBLOCK matters for a FIFO, where open could otherwise wait for a writer before this test
    // is reached.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        // Set before reading, so an empty file gives an empty string and not "no file".
        content.emplace();
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                content->append(buffer, static_cast<size_t>(n));
            } else if (n == 0) {
                break;
            } else if (errno != EINTR) {
                // Drops what was read so far, so that a truncated file is never served.
                content.reset();
                break;
            }
        }
    }
    ::close(fd);
    return content;
}

std::string PublishedFiles::contentType(std::string_view name) {
    if (name.ends_with(".info") || name.ends_with(".minisig") || name.ends_with(".txt"))
        return "text/plain";
    return "application/octet-stream";
}
