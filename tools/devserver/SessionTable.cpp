/*
 * Keeps sessions in a map keyed by identifier, with one mutex guarding the map. open() adds an
 * entry, useForReport() renews it and counts the report, close() removes it; all three judge age
 * with isExpired() against the injected clock. No timer runs: a stale entry stays until it is
 * looked up or the next open() sweeps it out.
 */
#include "SessionTable.h"

#include <cerrno>
#include <stdexcept>
#include <sys/random.h>

SessionTable::SessionTable(std::chrono::seconds idleLimit, Clock clock)
    : m_idleLimit(idleLimit)
    , m_clock(std::move(clock)) {}

std::string SessionTable::open(const std::string &account) {
    const std::string id = newIdentifier();
    const auto now = m_clock();
    std::lock_guard lock(m_mutex);
    std::erase_if(m_sessions, [&](const auto &entry) { return isExpired(entry.second, now); });
    m_sessions[id] = Session{account, now, 0};
    return id;
}

SessionTable::Use SessionTable::useForReport(const std::string &id) {
    const auto now = m_clock();
    std::lock_guard lock(m_mutex);
    const auto it = m_sessions.find(id);
    if (it == m_sessions.end())
        return {};
    if (isExpired(it->second, now)) {
        m_sessions.erase(it);
        return {Status::Expired, {}, 0};
    }
    Session &session = it->second;
    session.lastUse = now;
    // The post-increment returns the count before this report: 0 for the first, 1 for the second.
    return {Status::Valid, session.account, session.reports++};
}

SessionTable::Status SessionTable::close(const std::string &id) {
    const auto now = m_clock();
    std::lock_guard lock(m_mutex);
    const auto it = m_sessions.find(id);
    if (it == m_sessions.end())
        return Status::Unknown;
    // Must be worked out before erase() destroys the entry.
    const bool expired = isExpired(it->second, now);
    m_sessions.erase(it);
    return expired ? Status::Expired : Status::Valid;
}

std::string SessionTable::newIdentifier() {
    unsigned char bytes[16];
    size_t filled = 0;
    while (filled < sizeof bytes) {
        // May deliver fewer bytes than asked or be interrupted by a signal, so the loop carries on
        // from what is already filled.
        const ssize_t n = getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error("no random bytes for a session identifier");
        }
        filled += static_cast<size_t>(n);
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string id;
    for (const unsigned char b : bytes) {
        id += digits[b >> 4];
        id += digits[b & 0x0F];
    }
    return id;
}

bool SessionTable::isExpired(const Session &session,
                             std::chrono::steady_clock::time_point now) const {
    // The limit itself counts as expired: with 1800 seconds, a session idle for exactly 1800 is
    // over.
    return now - session.lastUse >= m_idleLimit;
}
