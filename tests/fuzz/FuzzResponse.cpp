// A whole response body through the path the program takes with it: the response document
// (read by expat, the encoding its own or a code page's), the header fields as the main window
// reads them, and for a report the report loader into the tree form, first as the first report of a
// session and then as a refresh. The input is the first body; a line "#refresh" splits off the
// body of the refresh, which is otherwise the same body again. The settings file lies in a
// folder of the run's own and starts empty for every input; before a first load, every second
// site's expansion flag is stored as set, every fourth as cleared.
//
// Properties: the tree model stays consistent (QAbstractItemModelTester); a report that the
// documented rules refuse is refused without counting, any other is loaded and counted; the
// tree then shows exactly the report's sites, names and rows (a text of more than 1024
// characters cut there); a flag stored for a site reads back, by the settings file's rule for
// section names (letter case and surrounding blanks do not tell two apart); a first load
// expands exactly the sites whose flag is set (a single site always) and writes nothing else, a
// refresh writes nothing and keeps the expansion of every site it keeps. The status names the
// report's time, and the alert names it too and, on a refresh, the sites whose first counter
// rose most, worked out here from the two reports.

#include "BuildConfig.h"
#include "FuzzCheck.h"
#include "FuzzEnvironment.h"
#include "ResponseRules.h"
#include "report/ReportLoader.h"
#include "report/ReportTreeModel.h"
#include "report/TTreeViewForm.h"
#include "report/UrlDecode.h"
#include "response/XmlDocument.h"
#include "response/XmlDocumentError.h"
#include "response/XmlFields.h"
#include "service/TCommunicatorForm.h"
#include "settings/IniFileError.h"
#include "settings/IniSettings.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <QTest>
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

namespace {

const QByteArray refreshMarker = "\n#refresh\n";

struct Site {
    QString name;
    QList<std::array<QString, 5>> rows;
    bool expanded = false;
};

using Report = QList<Site>;

// The report the documented rules make of a document, or nothing when they refuse it: the
// sites are the elements from the body's first "site" on, the rows of a site the elements
// from its first "row" on; a site needs a row; "name" and "val0" to "val4" are fields (the
// first of each name counts; a missing one is empty).
std::optional<Report> expectedReport(XmlNode root) {
    const XmlNode firstSite = firstElementNamed(firstElementNamed(root, "body"), "site");
    if (!firstSite)
        return std::nullopt;
    UrlTextDecoder names(BuildConfig::ServiceCodePage);
    const auto field = [](XmlNode parent, const char *name) -> std::optional<QString> {
        const XmlNode element = firstElementNamed(parent, name);
        if (!element)
            return QString();
        const std::optional<QByteArrayView> text = documentedFieldText(element);
        return text ? std::optional<QString>(QString::fromUtf8(*text)) : std::nullopt;
    };
    Report report;
    for (XmlNode node = firstSite; node; node = node.nextSibling()) {
        if (!node.isElement())
            continue;
        const std::optional<QString> name = field(node, "name");
        const XmlNode firstRow = firstElementNamed(node, "row");
        if (!name || !firstRow)
            return std::nullopt;
        Site site{names.decode(*name), {}, false};
        for (XmlNode row = firstRow; row; row = row.nextSibling()) {
            if (!row.isElement())
                continue;
            std::array<QString, 5> texts;
            for (int k = 0; k < 5; ++k) {
                const std::optional<QString> text = field(row, ("val" + std::to_string(k)).c_str());
                if (!text)
                    return std::nullopt;
                texts[size_t(k)] = *text;
            }
            site.rows << texts;
        }
        report << site;
    }
    return report;
}

// A cell's text as the tree shows it: up to 1024 characters whole, a longer one cut to 1024
// (one less where that would split a surrogate pair) and "…".
QString cellAsShown(const QString &text) {
    if (text.size() <= 1024)
        return text;
    QString shown = text.left(1024);
    if (shown.back().isHighSurrogate())
        shown.chop(1);
    return shown + QChar(0x2026);
}

QList<std::array<QString, 5>> rowsAsShown(QList<std::array<QString, 5>> rows) {
    for (auto &row : rows)
        for (QString &cell : row)
            cell = cellAsShown(cell);
    return rows;
}

QString describe(const Report &report) {
    QStringList lines;
    for (const Site &site : report) {
        lines << fuzzShow(site.name, 60) +
                     (site.expanded ? QStringLiteral(" (expanded)") : QString());
        for (const auto &row : site.rows) {
            QStringList cells;
            for (const QString &cell : row)
                cells << fuzzShow(cell, 40);
            lines << QStringLiteral("  ") + cells.join(u'|');
        }
    }
    return lines.join(u'\n');
}

// Whether stamp is that of the fixed clock below (14 December 2005, 15:07:09) in American
// English: the short date with the year in full, a blank, the long time without its zone
// (newer locale data put a narrow no-break space before "PM").
bool isExpectedStamp(const QString &stamp) {
    return stamp == QStringLiteral("12/14/2005 3:07:09 PM") ||
           stamp == QStringLiteral("12/14/2005 3:07:09") + QChar(0x202F) + QStringLiteral("PM");
}

// The settings file matches section names without regard to letter case and to blanks (spaces
// and tabs) around them.
QString sectionKey(const QString &section) {
    qsizetype begin = 0;
    qsizetype end = section.size();
    const auto blank = [&](qsizetype at) { return section[at] == u' ' || section[at] == u'\t'; };
    while (begin < end && blank(begin))
        ++begin;
    while (end > begin && blank(end - 1))
        --end;
    return section.mid(begin, end - begin).toCaseFolded();
}

// A counter that takes part in the rises: ASCII digits only, at least one, whose value fits
// into a qint64 (leading zeros allowed).
std::optional<qint64> plainCounter(const QString &text) {
    if (text.isEmpty())
        return std::nullopt;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    qsizetype first = 0;
    while (first < text.size() - 1 && text[first] == u'0')
        ++first;
    const QString digits = text.mid(first);
    const QString most = QString::number(std::numeric_limits<qint64>::max());
    if (digits.size() > most.size() || (digits.size() == most.size() && digits > most))
        return std::nullopt;
    return digits.toLongLong();
}

// A site's name in the alert: control characters (C0, DEL, C1) as blanks; a name of more than
// 40 characters cut to 39 and "…", without half of a surrogate pair.
QString alertName(const QString &name) {
    QString shown = name;
    if (shown.size() > 40) {
        shown.truncate(39);
        if (shown.back().isHighSurrogate())
            shown.chop(1);
        shown += QChar(0x2026);
    }
    for (QChar &c : shown)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
            c = u' ';
    return shown;
}

// The n-th site of each name in a report: the site's name and how many sites of that name
// come before it. With onlyPlain, sites whose counter is not plain are passed over.
QList<std::pair<QString, int>> occurrences(const Report &report, bool onlyPlain) {
    QHash<QString, int> seen;
    QList<std::pair<QString, int>> result;
    for (const Site &site : report) {
        const bool counts = !onlyPlain || plainCounter(site.rows.first()[1]);
        result << std::pair(site.name, counts ? seen[site.name]++ : -1);
    }
    return result;
}

// The alert's line about rises from before to after, by its rule: each site of after is
// paired with the site of before that is the same occurrence of its name; where both first
// rows' first counters are plain and the later is larger, the site rose by the difference. The
// three largest rises, the earlier site first among equals, as "NAME +N page views" (one page
// view: "page view"), joined by ", ".
//
// pairOnlyPlain pairs occurrences counted among the sites with plain counters only: a known
// misreading of the rule, told apart so that it can be reported as its own property.
QString expectedRises(const Report &before, const Report &after, bool pairOnlyPlain = false) {
    QHash<std::pair<QString, int>, qint64> earlier;
    const auto beforeNames = occurrences(before, pairOnlyPlain);
    for (qsizetype i = 0; i < before.size(); ++i)
        if (const auto value = plainCounter(before[i].rows.first()[1]))
            earlier.insert(beforeNames[i], *value);
    const auto afterNames = occurrences(after, pairOnlyPlain);
    QList<std::pair<QString, qint64>> rises;
    for (qsizetype i = 0; i < after.size(); ++i) {
        const auto value = plainCounter(after[i].rows.first()[1]);
        const auto found = earlier.constFind(afterNames[i]);
        if (value && found != earlier.constEnd() && *value > *found)
            rises << std::pair(after[i].name, *value - *found);
    }
    std::stable_sort(rises.begin(), rises.end(),
                     [](const auto &a, const auto &b) { return a.second > b.second; });
    QStringList parts;
    for (qsizetype i = 0; i < rises.size() && i < 3; ++i)
        parts << alertName(rises[i].first) + QStringLiteral(" +") +
                     QString::number(rises[i].second) +
                     (rises[i].second == 1 ? QStringLiteral(" page view")
                                           : QStringLiteral(" page views"));
    return parts.join(QStringLiteral(", "));
}

QString expectedAlert(const QString &stamp, const QString &rises) {
    QString text = QStringLiteral("\n\rGeneral Summary Report update complete.\n\r\n\r") + stamp;
    if (!rises.isEmpty())
        text += QStringLiteral("\n\r") + rises;
    return text;
}

// The fixed parts of the run: the settings file, the tree form, the model tester.
class Stage {
public:
    Stage()
        : m_iniPath(fuzzScratchFolder() + QStringLiteral("/vantiro.ini"))
        , m_form(m_settings,
                 [](const QString &message) {
                     fuzzFailure("expansions the user makes are stored", message);
                 })
        , m_tester(m_form.model(), QAbstractItemModelTester::FailureReportingMode::Fatal) {
        m_settings.setIniFile(m_iniPath);
        m_form.resize(600, 400);
        // Shown as the main window shows it, so that every load paints the tree.
        m_form.show();
        fuzzRequire(QTest::qWaitForWindowExposed(&m_form), "the tree form is shown");
    }

    void run(const QByteArray &input);

private:
    void respond(const QByteArray &body);
    void loadReport(XmlDocument &document);
    QHash<QString, bool> storeFlags(const Report &report);
    void checkAlert(const ReportLoader::Outcome &outcome, const Report &before,
                    const Report &after) const;
    Report shownReport() const;
    QByteArray settingsFile() const;
    QString sectionOf(const Site &site) const {
        return TTreeViewForm::expansionSection(TNodeData{site.name, {}, {}, {}, {}, 0});
    }

    QString m_iniPath;
    IniSettings m_settings;
    TTreeViewForm m_form;
    QAbstractItemModelTester m_tester;
    int m_reportCount = 0;
    // The report the tree holds, whole (the tree shows long texts cut).
    Report m_treeReport;
};

void Stage::run(const QByteArray &input) {
    QFile::remove(m_iniPath);
    m_form.clear();
    m_reportCount = 0;
    const qsizetype marker = input.indexOf(refreshMarker);
    const QByteArray first = marker < 0 ? input : input.left(marker);
    const QByteArray refresh = marker < 0 ? input : input.mid(marker + refreshMarker.size());
    respond(first);
    respond(refresh);
}

// What the main window does with a response (HTTPDone, LoadXMLHeader), its last request
// having been a report.
void Stage::respond(const QByteArray &body) {
    XmlDocument document;
    document.setActive(true);
    if (!readResponse(document, body))
        return;
    using P = XmlFields::Presence;
    try {
        const XmlNode header = XmlFields::header(document);
        const QByteArray action = TCommunicatorForm::toServiceCodePage(
            XmlFields::fieldText(header, "action", P::Required));
        if (XmlFields::fieldText(header, "eid", P::Required) != QLatin1String("0")) {
            XmlFields::fieldText(header, "msg", P::Required); // the message box's text
            return;
        }
        if (action == "logout") {
            m_reportCount = 0; // a logout ends the session: the next report is a first one
            return;
        }
        XmlFields::fieldText(header, "sessionid", P::Required);
        if (XmlFields::fieldText(header, "sites", P::Required) == QLatin1String("0"))
            return;
    } catch (const XmlDocumentError &) {
        return;
    }
    loadReport(document);
}

// Stores the flags and gives the ones the file should now hold, by section key.
QHash<QString, bool> Stage::storeFlags(const Report &report) {
    QHash<QString, bool> stored;
    for (qsizetype i = 0; i < report.size(); ++i) {
        if (i % 2 == 0 && i % 4 != 2)
            continue;
        const QString section = sectionOf(report.at(i));
        const bool expanded = i % 2 == 1;
        m_settings.WriteBool(section, QStringLiteral("expanded"), expanded);
        stored.insert(sectionKey(section), expanded);
    }
    for (const Site &site : report) {
        const QString section = sectionOf(site);
        fuzzRequire(m_settings.ReadBool(section, QStringLiteral("expanded"), false) ==
                        stored.value(sectionKey(section), false),
                    "a site's stored expansion flag reads back",
                    [&] { return fuzzShow(section) + u'\n' + fuzzShow(settingsFile(), 2000); });
    }
    return stored;
}

void Stage::loadReport(XmlDocument &document) {
    std::optional<Report> expected = expectedReport(document.documentElement());
    const bool firstLoad = m_reportCount == 0;
    const Report before = shownReport();
    if (firstLoad && expected) {
        const QHash<QString, bool> stored = storeFlags(*expected);
        for (Site &site : *expected)
            site.expanded = stored.value(sectionKey(sectionOf(site)), false);
    }
    const QByteArray fileBefore = settingsFile();
    const int countBefore = m_reportCount;

    ReportLoader loader(
        m_form, m_settings, [] { return QDateTime(QDate(2005, 12, 14), QTime(15, 7, 9)); },
        QLocale(QLocale::English, QLocale::UnitedStates));
    ReportLoader::Outcome outcome;
    try {
        outcome = loader.load(document, m_reportCount, true);
    } catch (const XmlDocumentError &error) {
        fuzzRequire(!expected, "a report the rules allow is loaded",
                    [&] { return QString::fromUtf8(error.what()); });
        fuzzRequire(m_reportCount == countBefore, "a refused report is not counted");
        return;
    } catch (const IniFileError &error) {
        fuzzFailure("the settings file takes the expansion flags", QString::fromUtf8(error.what()));
    }
    fuzzRequire(expected.has_value(), "a report the rules refuse is refused",
                [&] { return describe(shownReport()); });
    fuzzRequire(m_reportCount == countBefore + 1, "a loaded report is counted");
    fuzzRequire(isExpectedStamp(outcome.stamp) &&
                    outcome.statusText == QStringLiteral("Generated: ") + outcome.stamp,
                "the status names the report's time", [&] { return fuzzShow(outcome.statusText); });
    checkAlert(outcome, firstLoad ? Report() : m_treeReport, *expected);

    const QByteArray fileAfter = settingsFile();
    if (firstLoad) {
        // A single site is always shown expanded, and its flag stored.
        const bool single = expected->size() == 1;
        if (single && !expected->first().expanded) {
            expected->first().expanded = true;
            const QString section = sectionOf(expected->first());
            fuzzRequire(m_settings.ReadBool(section, QStringLiteral("expanded"), false),
                        "the expansion of a single site is stored");
        } else {
            fuzzRequire(fileAfter == fileBefore, "a first load writes only a single site's flag");
        }
    } else {
        fuzzRequire(fileAfter == fileBefore, "a refresh leaves the settings file alone");
        for (qsizetype i = 0; i < expected->size(); ++i)
            (*expected)[i].expanded = i < before.size() && before.at(i).expanded;
    }
    const Report shown = shownReport();
    fuzzRequire(shown.size() == expected->size() &&
                    std::equal(shown.begin(), shown.end(), expected->begin(),
                               [](const Site &a, const Site &b) {
                                   return a.name == cellAsShown(b.name) &&
                                          a.rows == rowsAsShown(b.rows) && a.expanded == b.expanded;
                               }),
                firstLoad ? "a first load shows the report" : "a refresh shows the report", [&] {
                    return QStringLiteral("shown:\n") + describe(shown) +
                           QStringLiteral("\nexpected:\n") + describe(*expected);
                });
    m_treeReport = *expected;
}

// A first load names no rises (it has nothing to compare with); a refresh names what rose
// since the report the tree held before it.
void Stage::checkAlert(const ReportLoader::Outcome &outcome, const Report &before,
                       const Report &after) const {
    const QString rises = expectedRises(before, after);
    const auto detail = [&] {
        return QStringLiteral("alert: ") + fuzzShow(outcome.alertText.value_or(QString()), 600) +
               QStringLiteral("\nexpected rises: ") + fuzzShow(rises, 600) +
               QStringLiteral("\nbefore:\n") + describe(before) + QStringLiteral("\nafter:\n") +
               describe(after);
    };
    if (outcome.rises != rises && outcome.rises == expectedRises(before, after, true)) {
        fuzzRequire(false, "the rises pair the n-th site of a name with the n-th of that name",
                    detail);
        return;
    }
    fuzzRequire(outcome.rises == rises && outcome.alertText == expectedAlert(outcome.stamp, rises),
                "the alert names the report's time and the sites whose first counter rose most",
                detail);
}

// The tree as the view shows it; a site's counter cells must be empty.
Report Stage::shownReport() const {
    const ReportTreeModel *model = m_form.model();
    Report report;
    for (int s = 0; s < model->rowCount(); ++s) {
        const QModelIndex siteIndex = model->index(s, 0);
        fuzzRequire(siteIndex.data(ReportTreeModel::LevelRole).toInt() == 0,
                    "sites are on level 0");
        for (int c = 1; c < ReportTreeModel::ColumnCount; ++c)
            fuzzRequire(siteIndex.siblingAtColumn(c).data().toString().isEmpty(),
                        "a site shows no counters");
        Site site{siteIndex.data().toString(), {}, m_form.isExpanded(siteIndex)};
        for (int r = 0; r < model->rowCount(siteIndex); ++r) {
            fuzzRequire(model->index(r, 0, siteIndex).data(ReportTreeModel::LevelRole).toInt() == 1,
                        "rows are on level 1");
            std::array<QString, 5> cells;
            for (int c = 0; c < ReportTreeModel::ColumnCount; ++c)
                cells[size_t(c)] = model->index(r, c, siteIndex).data().toString();
            site.rows << cells;
        }
        report << site;
    }
    return report;
}

QByteArray Stage::settingsFile() const {
    QFile file(m_iniPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lives until the process ends, never destroyed: widgets destroyed after Qt's own exit
// handlers have run would crash.
Stage *stage = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    startFuzzApplication(FuzzApplication::Widgets);
    stage = new Stage;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    stage->run(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
