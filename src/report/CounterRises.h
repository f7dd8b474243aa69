#pragma once

#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

// What rose between two reports: the first counter (page views) of each site's first row,
// before a load and after it. Sites are matched by name (the n-th site of a name with the n-th
// of the same name), so a site that moved is still compared with itself; a site that is new has
// nothing to rise from. Only counters that are plain integers (ASCII digits only) take part:
// the service's texts are shown as received and may be anything.
class CounterRises {
public:
    // The most sites the summary names.
    static constexpr int MostSites = 3;
    // The most characters of a site's name the summary shows, "…" included.
    static constexpr qsizetype NameLimit = 40;

    // A site's counter in the report before the load.
    void before(QStringView site, QStringView counter);
    // A site's counter in the report the load brings.
    void after(QStringView site, QStringView counter);

    // The sites whose counter rose most, largest rise first (report order among equals), e.g.
    // "www.example.com +128 page views, shop.example.com +3 page views"; empty when none rose.
    QString summary() const;

    // The value of text when it is a plain integer that fits, otherwise nothing.
    static std::optional<qint64> plainInteger(QStringView text);
    // name as the summary shows it: control characters as blanks, cut at NameLimit.
    static QString shownName(QStringView name);

private:
    // Every site takes its place among the sites of its name, also when its counter is no
    // plain integer (value empty): it is then paired, and rises from or to nothing.
    struct Entry {
        QString site;
        std::optional<qint64> value;
    };
    struct Rise {
        QString site;
        qint64 amount;
    };

    std::vector<Rise> rises() const;

    std::vector<Entry> m_before;
    std::vector<Entry> m_after;
};
