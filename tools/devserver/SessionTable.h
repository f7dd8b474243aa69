#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

// The open sessions of the service. A session identifier is 128 random bits from the kernel,
// written as 32 lower-case hexadecimal digits. A session ends at logout, or when it has not
// been used for the idle limit. Safe to use from several threads.
class SessionTable {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    enum class Status { Valid, Expired, Unknown };

    struct Use {
        Status status = Status::Unknown;
        // Account name of the session (windows-1252 bytes), when valid.
        std::string account;
        // How many reports the session had been given before this one, when valid.
        int earlierReports = 0;
    };

    explicit SessionTable(std::chrono::seconds idleLimit,
                          Clock clock = &std::chrono::steady_clock::now);

    // Opens a session for the account and returns its identifier.
    std::string open(const std::string &account);
    // Looks the session up for a report: a valid session is kept alive and its report count
    // goes up by one; an expired one is removed.
    Use useForReport(const std::string &id);
    // Ends the session; tells whether it was valid, expired or unknown.
    Status close(const std::string &id);

    static std::string newIdentifier();

private:
    struct Session {
        std::string account;
        std::chrono::steady_clock::time_point lastUse;
        int reports = 0;
    };

    bool isExpired(const Session &session, std::chrono::steady_clock::time_point now) const;

    const std::chrono::seconds m_idleLimit;
    const Clock m_clock;
    std::mutex m_mutex;
    std::unordered_map<std::string, Session> m_sessions;
};
