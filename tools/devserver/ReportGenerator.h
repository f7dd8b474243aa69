#pragma once

#include "Accounts.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct ReportRow {
    std::string label;
    long long pageViews = 0;
    long long uniqueVisitors = 0;
    long long returnVisitors = 0;
    long long totalVisitors = 0;
};

struct ReportSite {
    // windows-1252 bytes, not yet encoded for the wire
    std::string name;
    std::vector<ReportRow> rows;
};

// Makes up the General Summary report of an account. The numbers depend only on the site's
// position, the row and how many reports the session has had before, so a refresh shows the
// counters of today (and of the week, month and total) grown, and the same request always
// gets the same answer.
class ReportGenerator {
public:
    // An account whose report is made large, for benchmarks.
    struct LargeReport {
        std::string account; // windows-1252 bytes
        int sites = 2000;
        int rows = 25;
    };

    static constexpr int standardRows = 5;

    // Seconds since the epoch.
    using Clock = std::function<long long()>;

    explicit ReportGenerator(std::optional<LargeReport> large = std::nullopt);

    // The history demo: "Today" and "Yesterday" follow the clock through a day of traffic
    // (quiet at night, busiest in the afternoon, a little different every day, starting again
    // at local midnight), so that a client that keeps its reports sees trends. Without it the
    // counters grow with the session's reports only.
    void setHistoryDemo(Clock clock) { m_clock = std::move(clock); }
    // In the history demo, the first site's counters stop rising at this time, as when a
    // site's tracking breaks: the days after count nothing.
    void setFirstSiteSilentFrom(long long time) { m_silentFrom = time; }

    std::vector<ReportSite> report(const Account &account, int earlierReports) const;

    // The names of the standard demo report, in order (windows-1252 bytes); sites beyond
    // them are called site0006.example.com and so on.
    static std::vector<std::string> demoSiteNames();

private:
    static std::string siteName(int index);
    static std::vector<std::string> rowLabels(int rows);

    std::optional<LargeReport> m_large;
    Clock m_clock;
    std::optional<long long> m_silentFrom;
};
