/*
 * Collects the counters of two reports and tells which sites gained. before and after append to
 * two separate lists, with plainInteger turning each text into a number or nothing; summary then
 * has rises pair the lists and words the largest differences. Each list must be filled in report
 * order before summary is called, and nothing here empties them, so one object serves one
 * comparison.
 */
#include "report/CounterRises.h"

#include "look/ServiceText.h"

#include <QCoreApplication>
#include <QHash>
#include <algorithm>
#include <limits>
#include <utility>

namespace {

// The n-th site of a name among the sites of one report.
using Occurrence = std::pair<QString, int>;

QString riseText(const QString &site, qint64 amount) {
    const QString text = amount == 1
                             ? QCoreApplication::translate("CounterRises", "%1 +%2 page view")
                             : QCoreApplication::translate("CounterRises", "%1 +%2 page views");
    // Both values go in with one arg call, so a "%2" inside a site's name is not replaced by the
    // amount.
    return text.arg(CounterRises::shownName(site), QString::number(amount));
}

} // namespace

void CounterRises::before(QStringView site, QStringView counter) {
    m_before.push_back({site.toString(), plainInteger(counter)});
}

void CounterRises::after(QStringView site, QStringView counter) {
    m_after.push_back({site.toString(), plainInteger(counter)});
}

std::optional<qint64> CounterRises::plainInteger(QStringView text) {
    if (text.isEmpty())
        return std::nullopt;
    constexpr qint64 Most = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c.unicode() - u'0';
        // Tests before multiplying, so value cannot overflow: after 922337203685477580 a 7 still
        // fits and gives the largest qint64, while an 8 is refused.
        if (value > (Most - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

QString CounterRises::shownName(QStringView name) {
    return ServiceText::line(name, NameLimit);
}

std::vector<CounterRises::Rise> CounterRises::rises() const {
    QHash<Occurrence, std::optional<qint64>> earlier;
    QHash<QString, int> seen;
    earlier.reserve(qsizetype(m_before.size()));
    // The count goes up for entries without a value too. With A 10, A 5 before and A 12, A 9
    // after, the pairs are 10 with 12 and 5 with 9, giving rises of 2 and 4.
    for (const Entry &entry : m_before)
        earlier.insert(Occurrence(entry.site, seen[entry.site]++), entry.value);
    // The second report counts its names from 0 again; otherwise its keys would not match the
    // first's.
    seen.clear();
    std::vector<Rise> result;
    for (const Entry &entry : m_after) {
        const auto found = earlier.constFind(Occurrence(entry.site, seen[entry.site]++));
        if (found == earlier.constEnd() || !*found || !entry.value)
            continue;
        if (*entry.value > **found)
            result.push_back({entry.site, *entry.value - **found});
    }
    return result;
}

QString CounterRises::summary() const {
    std::vector<Rise> found = rises();
    std::stable_sort(found.begin(), found.end(),
                     [](const Rise &a, const Rise &b) { return a.amount > b.amount; });
    QStringList parts;
    for (size_t i = 0; i < found.size() && i < size_t(MostSites); ++i)
        parts << riseText(found[i].site, found[i].amount);
    return parts.join(QStringLiteral(", "));
}
