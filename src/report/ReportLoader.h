#pragma once

#include "response/XmlNode.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <functional>
#include <optional>

class CounterRises;
class IniSettings;
class TTreeViewForm;
class XmlDocument;

// Reads the body of a General Summary response into the report tree.
//
// The first report (reportCount 0) empties the tree, builds one site node per site and one
// row node per row, and restores each site's expansion from the settings file; a report with
// a single site always shows it expanded. Every later report writes its records into the
// existing nodes by position, reads and writes no settings, and leaves every node's expansion
// as it is. When a later report has another shape, the tree is made to match it at the end
// where it differs: missing rows and sites are appended (collapsed), surplus ones removed.
//
// A load that succeeds stamps the report (see Outcome), raises reportCount and, when asked
// to, gives the alert text; on a later report that text names the sites whose first row's
// first counter rose most since the report before (see CounterRises). A load that fails throws
// (XmlDocumentError for a body that cannot be read, IniFileError for a refused write of an
// expansion flag) and changes neither the count nor anything else beyond the nodes it has already
// written.
class ReportLoader {
    Q_DECLARE_TR_FUNCTIONS(ReportLoader)

public:
    using Clock = std::function<QDateTime()>;

    struct Outcome {
        // The time of the report: the locale's short date, then, unless the time is exactly
        // midnight, a blank and the locale's long time (hours, minutes, seconds).
        QString stamp;
        // The status bar's report panel: "Generated: " followed by the stamp.
        QString statusText;
        // The sites whose counters rose since the report before, when the alert was asked for
        // on a later report: "www.example.com +128 page views, ..."; empty when none rose.
        QString rises;
        // The desktop alert's message, present when the alert was asked for: the report's
        // announcement, its stamp and, when there are any, the rises on a line of their own.
        std::optional<QString> alertText;
        // Every site's name and every row's texts, in order, as one hash: equal for two
        // reports whose numbers and sites are the same.
        size_t fingerprint = 0;
    };

    ReportLoader(TTreeViewForm &tree, IniSettings &settings,
                 Clock clock = &QDateTime::currentDateTime, QLocale locale = QLocale());

    // Reads document once, letting go of each site's nodes once it is loaded: the document
    // cannot be read again afterwards.
    Outcome load(XmlDocument &document, int &reportCount, bool summaryAlert);
    Outcome load(XmlNode documentElement, int &reportCount, bool summaryAlert);

    // The stamp of a report made at time under locale: the short date with a four-digit year
    // and, unless the time is midnight, the long time without its time zone.
    static QString stampText(const QDateTime &time, const QLocale &locale);
    // The alert message for a report stamped stamp, with rises (when not empty) last.
    static QString alertText(const QString &stamp, const QString &rises = QString());

private:
    Outcome loadReport(XmlNode documentElement, XmlDocument *passed, int &reportCount,
                       bool summaryAlert);
    // passed, when given, lets go of the nodes of each site loaded; rises, when given, hears
    // each site's counter before and after.
    int loadSites(XmlNode documentElement, bool firstLoad, XmlDocument *passed, CounterRises *rises,
                  size_t &fingerprint);
    Outcome finishLoad(int siteCounter, bool firstLoad, int &reportCount, bool summaryAlert,
                       const CounterRises &rises);
    // The site's name and its first row's first counter as the tree holds them now.
    void hearSiteBefore(CounterRises &rises, const QModelIndex &siteNode) const;

    TTreeViewForm &m_tree;
    IniSettings &m_settings;
    Clock m_clock;
    QLocale m_locale;
};
