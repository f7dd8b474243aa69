/*
 * Builds one text line per request and sends it to a stream and, if the constructor was given a
 * path, to a file as well. write() has format() assemble the line before it takes the mutex, then
 * emits it under the lock and flushes each sink, so lines from several threads do not mix and show
 * up at once.
 */
#include "RequestLog.h"

#include <ctime>
#include <stdexcept>

namespace {

// Maps spaces, control bytes and bytes from 0x7F up to '?', so a field stays one word on one line:
// "a b" becomes "a?b". Input past 200 bytes is dropped.
std::string printable(std::string_view text) {
    std::string out;
    for (const char c : text.substr(0, 200))
        out += (c > 0x20 && c < 0x7F) ? c : '?';
    return out;
}

std::string utcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

} // namespace

RequestLog::RequestLog(std::ostream &console, const std::string &filePath)
    : m_console(console) {
    if (!filePath.empty()) {
        m_file.open(filePath, std::ios::app | std::ios::binary);
        if (!m_file)
            throw std::runtime_error(filePath + ": cannot open the log file");
    }
}

std::string RequestLog::format(std::string_view method, std::string_view path,
                               std::string_view action, std::string_view account, int status) {
    std::string line = utcNow() + ' ' + printable(method) + ' ' + printable(path) +
                       " action=" + (action.empty() ? std::string("-") : printable(action));
    if (!account.empty())
        line += " account=\"" + std::string(account) + '"';
    line += " status=" + std::to_string(status);
    return line;
}

void RequestLog::write(std::string_view method, std::string_view path, std::string_view action,
                       std::string_view account, int status) {
    const std::string line = format(method, path, action, account, status) + '\n';
    std::lock_guard lock(m_mutex);
    m_console << line << std::flush;
    if (m_file.is_open())
        m_file << line << std::flush;
}
