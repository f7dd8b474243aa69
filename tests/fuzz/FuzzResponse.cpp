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
// tree then shows exactly the report's sites, names and rows; a flag stored for a site reads
// back; a first load expands exactly the sites whose flag is set (a single site always) and
// writes nothing else, a refresh writes nothing and keeps the expansion of every site it keeps.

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
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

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
    void storeFlags(const Report &report);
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

void Stage::storeFlags(const Report &report) {
    QHash<QString, bool> stored;
    for (qsizetype i = 0; i < report.size(); ++i) {
        if (i % 2 == 0 && i % 4 != 2)
            continue;
        const QString section = sectionOf(report.at(i));
        const bool expanded = i % 2 == 1;
        m_settings.WriteBool(section, QStringLiteral("expanded"), expanded);
        stored.insert(section.toCaseFolded(), expanded);
    }
    for (const Site &site : report) {
        const QString section = sectionOf(site);
        fuzzRequire(m_settings.ReadBool(section, QStringLiteral("expanded"), false) ==
                        stored.value(section.toCaseFolded(), false),
                    "a site's stored expansion flag reads back",
                    [&] { return fuzzShow(section) + u'\n' + fuzzShow(settingsFile(), 2000); });
    }
}

void Stage::loadReport(XmlDocument &document) {
    std::optional<Report> expected = expectedReport(document.documentElement());
    const bool firstLoad = m_reportCount == 0;
    const Report before = shownReport();
    if (firstLoad && expected) {
        storeFlags(*expected);
        for (Site &site : *expected)
            site.expanded = m_settings.ReadBool(sectionOf(site), QStringLiteral("expanded"), false);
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
    fuzzRequire(outcome.alertText == ReportLoader::alertText(outcome.stamp) &&
                    outcome.statusText == QStringLiteral("Generated: ") + outcome.stamp,
                "the status and the alert name the report's time");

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
                                   return a.name == b.name && a.rows == b.rows &&
                                          a.expanded == b.expanded;
                               }),
                firstLoad ? "a first load shows the report" : "a refresh shows the report", [&] {
                    return QStringLiteral("shown:\n") + describe(shown) +
                           QStringLiteral("\nexpected:\n") + describe(*expected);
                });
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
