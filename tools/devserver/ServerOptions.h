#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A command line that cannot be used; the text says what is wrong.
class OptionsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The command line of vantiro-devserver.
struct ServerOptions {
    bool help = false;
    std::string host = "127.0.0.1";
    int port = 8080;
    std::string accountsFile;
    std::vector<std::string> accounts; // "name:password[:sites]", UTF-8
    int sessionIdleSeconds = 1800;
    std::string updateDir;
    std::string largeAccount; // UTF-8
    int largeSites = 2000;
    int largeRows = 25;
    int delayMs = 0;
    int status = 0; // 0: the real status
    bool cutBodies = false;
    bool historyDemo = false;
    std::optional<long long> silentFrom;
    std::string logFile;

    // Throws OptionsError.
    static ServerOptions parse(const std::vector<std::string> &arguments);
    static std::string usage();
};
