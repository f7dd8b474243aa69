/*
 * Computes a report from formulas, without stored counters or random numbers. For each site,
 * report first works out the visits of today and yesterday, either from the number of earlier
 * reports or, once a clock is set, from the time of day through visitsSoFar. The week, month and
 * total rows are sums built on these two, and makeRow derives the total visitors and page views of
 * each row.
 */
#include "ReportGenerator.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

struct Visits {
    long long unique = 0;
    long long returning = 0;

    Visits operator*(long long factor) const { return {unique * factor, returning * factor}; }
    Visits operator+(const Visits &other) const {
        return {unique + other.unique, returning + other.returning};
    }
};

// Page views are 2 to 4 per visitor depending on the site, plus 0 to 4 so that they are not always
// an exact multiple. For site 4 with 10 visitors that is 10 * 3 + 4 = 34.
ReportRow makeRow(std::string label, Visits visits, int siteIndex) {
    ReportRow row;
    row.label = std::move(label);
    row.uniqueVisitors = visits.unique;
    row.returnVisitors = visits.returning;
    row.totalVisitors = visits.unique + visits.returning;
    row.pageViews = row.totalVisitors * (2 + siteIndex % 3) + siteIndex % 5;
    return row;
}

// The visits of a site's day from local midnight until time, in steps of 10 minutes.
Visits visitsSoFar(int siteIndex, long long time) {
    const std::time_t now = static_cast<std::time_t>(time);
    std::tm local{};
    localtime_r(&now, &local);
    const long long sinceMidnight = local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec;
    // Gives each site its own size, from 1.0 to just under 4: site 0 has 1.0, site 1 has 1 + 37 /
    // 30, about 2.23.
    const double scale = 1.0 + static_cast<double>((siteIndex * 37) % 90) / 30.0;
    // Some days are busier than others.
    const double day = 0.8 + static_cast<double>((local.tm_yday * 7 + siteIndex * 3) % 9) / 20.0;
    double unique = 0;
    // Only completed steps count: at 00:09:59 the sum is still 0, and it stays level between two
    // steps. Every step adds a positive amount, so the count cannot fall during a day.
    for (long long step = 0; step + 600 <= sinceMidnight; step += 600) {
        const double hour = static_cast<double>(step) / 3600.0;
        // A bell curve around 14:00, where a step adds 3.2 times scale and day; around midnight it
        // is little more than 0.2 times.
        unique += scale * day * (0.2 + 3.0 * std::exp(-(hour - 14.0) * (hour - 14.0) / 18.0));
    }
    const auto count = static_cast<long long>(unique);
    return {count, count / 3};
}

} // namespace

ReportGenerator::ReportGenerator(std::optional<LargeReport> large)
    : m_large(std::move(large)) {}

std::vector<std::string> ReportGenerator::demoSiteNames() {
    return {
        "www.example.com",
        "My Home Page",
        "Caf\xE9 \xDCn\xEF"
        "code",
        "C++ & Friends",
        "shop.example.net",
    };
}

// Indexes count from 0 and the names from 1, so index 5, the first after the demo names, is
// "site0006.example.com".
std::string ReportGenerator::siteName(int index) {
    static const std::vector<std::string> demo = demoSiteNames();
    if (index < static_cast<int>(demo.size()))
        return demo[static_cast<size_t>(index)];
    char name[32];
    std::snprintf(name, sizeof name, "site%04d.example.com", index + 1);
    return name;
}

// Up to five rows are the first ones of the standard list. Beyond that, "days ago" rows fill the
// middle: for 25 rows the loop runs from 2 to 21, and those 20 rows with the two before and three
// after make 25.
std::vector<std::string> ReportGenerator::rowLabels(int rows) {
    std::vector<std::string> standard = {"Today", "Yesterday", "This Week", "This Month", "Total"};
    if (rows <= standardRows) {
        standard.resize(static_cast<size_t>(rows));
        return standard;
    }
    std::vector<std::string> labels = {"Today", "Yesterday"};
    for (int daysAgo = 2; daysAgo < rows - 3; ++daysAgo)
        labels.push_back(std::to_string(daysAgo) + " days ago");
    labels.insert(labels.end(), {"This Week", "This Month", "Total"});
    return labels;
}

std::vector<ReportSite> ReportGenerator::report(const Account &account, int earlierReports) const {
    // For the large account, the site count and rows come from m_large and account.sites is
    // ignored.
    const bool large = m_large && m_large->account == account.name;
    const int siteCount =
        large ? m_large->sites : account.sites.value_or(static_cast<int>(demoSiteNames().size()));
    const std::vector<std::string> labels = rowLabels(large ? m_large->rows : standardRows);
    const long long n = earlierReports;

    std::vector<ReportSite> sites;
    sites.reserve(static_cast<size_t>(siteCount));
    for (int i = 0; i < siteCount; ++i) {
        // The base lies between 40 and 129. Site 0 has 40, so its first report shows 21 unique and
        // 6 returning visitors today, and the next one 24 and 7.
        const long long base = 40 + (i * 37LL) % 90;
        Visits today{base / 2 + 3 * n + 1, base / 6 + n};
        Visits yesterday{base + 7, base / 3 + 2};
        // The clock replaces both days' numbers, so the count of earlier reports no longer
        // matters.
        if (m_clock) {
            const long long now = m_clock();
            std::tm local{};
            const std::time_t t = static_cast<std::time_t>(now);
            localtime_r(&t, &local);
            const long long midnight =
                now - (local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec);
            const bool silent = i == 0 && m_silentFrom && *m_silentFrom < now;
            // A silent time earlier today freezes the count at that moment. One from a previous
            // day is raised to midnight, where no step has been completed and today is 0.
            today = visitsSoFar(i, silent ? std::max(*m_silentFrom, midnight) : now);
            // The second before midnight still belongs to the previous day, so local time there
            // gives yesterday's date and nearly its full count.
            yesterday = visitsSoFar(i, midnight - 1);
        }
        ReportSite site;
        site.name = siteName(i);
        for (size_t r = 0; r < labels.size(); ++r) {
            // The labels from rowLabels select the formula, so the texts must match in both
            // places. For site 0 in a first report without a clock, yesterday has 47 unique
            // visitors and the week 4 * 47 + 21 = 209. The "days ago" rows take the last branch
            // and depend only on row and site.
            const std::string &label = labels[r];
            Visits visits;
            if (label == "Today")
                visits = today;
            else if (label == "Yesterday")
                visits = yesterday;
            else if (label == "This Week")
                visits = yesterday * 4 + today;
            else if (label == "This Month")
                visits = yesterday * 20 + today;
            else if (label == "Total")
                visits = yesterday * 300 + Visits{base * 1000, base * 250} + today;
            else
                visits = {base + static_cast<long long>(r * 13 + i * 7) % 30,
                          base / 3 + static_cast<long long>(r * 5 + i) % 10};
            site.rows.push_back(makeRow(label, visits, i));
        }
        sites.push_back(std::move(site));
    }
    return sites;
}
