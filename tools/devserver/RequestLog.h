#pragma once

#include <fstream>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>

// One line per request, to the console and, when asked, appended to a file: time, method,
// path, action, account name and status. Passwords and session identifiers never reach it.
// Safe to use from several threads.
class RequestLog {
public:
    // Throws std::runtime_error when the file cannot be opened for appending.
    RequestLog(std::ostream &console, const std::string &filePath);

    void write(std::string_view method, std::string_view path, std::string_view action,
               std::string_view account, int status);

    static std::string format(std::string_view method, std::string_view path,
                              std::string_view action, std::string_view account, int status);

private:
    std::ostream &m_console;
    std::ofstream m_file;
    std::mutex m_mutex;
};
