#include "report/ReportLoader.h"

#include "BuildConfig.h"
#include "report/CounterRises.h"
#include "report/ReportLog.h"
#include "report/TTreeViewForm.h"
#include "report/UrlDecode.h"
#include "response/XmlDocument.h"
#include "response/XmlDocumentError.h"
#include "response/XmlFields.h"
#include "settings/IniSettings.h"

namespace {

using Presence = XmlFields::Presence;

QString field(XmlNode parent, const char *name) {
    return XmlFields::fieldText(parent, name, Presence::Optional);
}

// The index of a row's field element ("val0" to "val4"), or -1 for any other name.
int rowFieldIndex(QByteArrayView name) {
    const bool isField =
        name.size() == 4 && name.startsWith("val") && name[3] >= '0' && name[3] <= '4';
    return isField ? name[3] - '0' : -1;
}

// The texts of a row's "val0" to "val4", each from the first child element of that name (an
// element missing gives the empty text), found in one walk over the row's children.
NodeRecord::Utf8Texts rowTexts(XmlNode row) {
    NodeRecord::Utf8Texts texts{};
    std::array<bool, NodeRecord::TextCount> found{};
    int missing = NodeRecord::TextCount;
    for (XmlNode child = row.firstChild(); child && missing > 0; child = child.nextSibling()) {
        if (!child.isElement())
            continue;
        const int index = rowFieldIndex(child.name());
        if (index < 0 || found[size_t(index)])
            continue;
        found[size_t(index)] = true;
        texts[size_t(index)] = XmlFields::textUtf8(child);
        --missing;
    }
    return texts;
}

// Comments and processing instructions among the sites or the rows are not entries.
XmlNode nextEntry(XmlNode node) {
    while (node && !node.isElement())
        node = node.nextSibling();
    return node;
}

// The number of entries from first on, for reserving room before they are appended.
int entryCount(XmlNode first) {
    int count = 0;
    for (XmlNode node = first; (node = nextEntry(node)); node = node.nextSibling())
        ++count;
    return count;
}

// The locale's long time format without its time zone, which the stamp does not show.
QString timeFormatWithoutZone(const QString &format) {
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't') {
            while (result.endsWith(u' '))
                result.chop(1);
            continue;
        }
        result.append(c);
    }
    return result.trimmed();
}

// The locale's short date format with the year in four digits. Many of Qt's short formats
// give two ("M/d/yy"), where the desktop's short date shows the year in full.
QString shortDateFormatWithFullYear(const QString &format) {
    QString result;
    bool quoted = false;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u'y') {
            result.append(c);
            ++i;
            continue;
        }
        qsizetype run = 0;
        while (i + run < format.size() && format.at(i + run) == u'y')
            ++run;
        result += run == 2 ? QStringLiteral("yyyy") : format.mid(i, run);
        i += run;
    }
    return result;
}

// Announces the written records to the view once, also when the load stops with an error.
class UpdateScope {
public:
    explicit UpdateScope(TTreeViewForm &tree)
        : m_tree(tree) {
        m_tree.beginUpdate();
    }
    ~UpdateScope() { m_tree.endUpdate(); }
    UpdateScope(const UpdateScope &) = delete;
    UpdateScope &operator=(const UpdateScope &) = delete;

private:
    TTreeViewForm &m_tree;
};

} // namespace

ReportLoader::ReportLoader(TTreeViewForm &tree, IniSettings &settings, Clock clock, QLocale locale)
    : m_tree(tree)
    , m_settings(settings)
    , m_clock(std::move(clock))
    , m_locale(std::move(locale)) {}

QString ReportLoader::stampText(const QDateTime &time, const QLocale &locale) {
    QString stamp = locale.toString(
        time.date(), shortDateFormatWithFullYear(locale.dateFormat(QLocale::ShortFormat)));
    const QTime clock = time.time();
    if (clock.hour() != 0 || clock.minute() != 0 || clock.second() != 0)
        stamp += u' ' + locale.toString(
                            clock, timeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat)));
    return stamp;
}

QString ReportLoader::alertText(const QString &stamp, const QString &rises) {
    QString text = QStringLiteral("\n\r") + tr("General Summary Report update complete.") +
                   QStringLiteral("\n\r\n\r") + stamp;
    if (!rises.isEmpty())
        text += QStringLiteral("\n\r") + rises;
    return text;
}

ReportLoader::Outcome ReportLoader::load(XmlDocument &document, int &reportCount,
                                         bool summaryAlert) {
    return loadReport(document.documentElement(), &document, reportCount, summaryAlert);
}

ReportLoader::Outcome ReportLoader::load(XmlNode documentElement, int &reportCount,
                                         bool summaryAlert) {
    return loadReport(documentElement, nullptr, reportCount, summaryAlert);
}

// A later report's alert names what rose since the report before: the tree still holds that
// report's values until the load writes over them.
ReportLoader::Outcome ReportLoader::loadReport(XmlNode documentElement, XmlDocument *passed,
                                               int &reportCount, bool summaryAlert) {
    const bool firstLoad = reportCount == 0;
    CounterRises rises;
    size_t fingerprint = 0;
    const bool compare = summaryAlert && !firstLoad;
    const int siteCounter =
        loadSites(documentElement, firstLoad, passed, compare ? &rises : nullptr, fingerprint);
    Outcome outcome = finishLoad(siteCounter, firstLoad, reportCount, summaryAlert, rises);
    outcome.fingerprint = fingerprint;
    return outcome;
}

void ReportLoader::hearSiteBefore(CounterRises &rises, const QModelIndex &siteNode) const {
    const QModelIndex firstRow = m_tree.firstChild(siteNode);
    if (firstRow.isValid())
        rises.before(m_tree.nodeData(siteNode).Name, m_tree.nodeData(firstRow).PageViews);
}

// Steps through the sites and their rows, writing each record into the node at the same
// position and appending nodes where the tree has none; returns the number of sites.
int ReportLoader::loadSites(XmlNode documentElement, bool firstLoad, XmlDocument *passed,
                            CounterRises *rises, size_t &fingerprint) {
    int siteCounter = 0;
    bool lastFlag = false;
    QModelIndex lastSiteNode;

    if (firstLoad)
        m_tree.clear();
    // A first load reads the flag of every site: the settings file is read once for all.
    std::optional<IniSettings::SnapshotScope> settingsSnapshot;
    if (firstLoad)
        settingsSnapshot.emplace(m_settings);
    const UpdateScope update(m_tree);

    const XmlNode body = XmlFields::childElement(documentElement, "body");
    if (!body)
        throw XmlDocumentError(QStringLiteral("The report has no body"));
    const XmlNode firstSite = XmlFields::childElement(body, "site");
    if (!firstSite)
        throw XmlDocumentError(QStringLiteral("The report has no site"));

    // On a first load the tree is empty, so every node is appended; a refresh walks the
    // existing nodes and appends only where the report runs past them.
    UrlTextDecoder siteNames(BuildConfig::ServiceCodePage);
    if (firstLoad)
        m_tree.reserveSites(entryCount(firstSite));
    QModelIndex siteNode = m_tree.firstSite();
    for (XmlNode site = nextEntry(firstSite); site;) {
        ++siteCounter;
        const TNodeData siteRecord{siteNames.decode(field(site, "name")), {}, {}, {}, {}, 0};
        if (rises && siteNode.isValid())
            hearSiteBefore(*rises, siteNode);
        if (!siteNode.isValid())
            siteNode = m_tree.addSite();
        m_tree.SetNodeData(siteNode, siteRecord);
        fingerprint = qHash(QStringView(siteRecord.Name), fingerprint);

        const XmlNode firstRow = XmlFields::childElement(site, "row");
        if (!firstRow)
            throw XmlDocumentError(QStringLiteral("A site of the report has no row"));
        if (firstLoad)
            m_tree.reserveRows(siteNode, entryCount(firstRow));
        QModelIndex rowNode = m_tree.firstChild(siteNode);
        for (XmlNode row = firstRow; (row = nextEntry(row)); row = row.nextSibling()) {
            // The record is read before a node is made for it, so that a row that cannot be
            // read leaves no placeholder node behind. Its texts go into the tree as they stand
            // in the document.
            const NodeRecord::Utf8Texts texts = rowTexts(row);
            if (rises && row == firstRow)
                rises->after(siteRecord.Name, QString::fromUtf8(texts[1]));
            if (!rowNode.isValid())
                rowNode = m_tree.addRow(siteNode);
            m_tree.SetNodeTexts(rowNode, texts, 1);
            for (const QByteArrayView text : texts)
                fingerprint = qHash(text, fingerprint);
            rowNode = m_tree.nextSibling(rowNode);
        }
        if (rowNode.isValid())
            m_tree.removeNodesFrom(rowNode);

        if (firstLoad) {
            lastFlag = m_settings.ReadBool(TTreeViewForm::expansionSection(siteRecord),
                                           QStringLiteral("expanded"), false);
            if (lastFlag)
                m_tree.setExpanded(siteNode, true);
        }
        lastSiteNode = siteNode;
        siteNode = m_tree.nextSibling(siteNode);

        const XmlNode nextSite = nextEntry(site.nextSibling());
        if (passed && nextSite)
            passed->releaseNodesBefore(nextSite);
        site = nextSite;
    }
    if (rises) {
        // Sites past the report's end are gone; they still count as before, for a site that
        // moved there from the end.
        for (QModelIndex gone = siteNode; gone.isValid(); gone = m_tree.nextSibling(gone))
            hearSiteBefore(*rises, gone);
    }
    if (siteNode.isValid())
        m_tree.removeNodesFrom(siteNode);

    if (firstLoad && siteCounter == 1 && !lastFlag)
        m_tree.setExpanded(lastSiteNode, true);
    return siteCounter;
}

ReportLoader::Outcome ReportLoader::finishLoad(int siteCounter, bool firstLoad, int &reportCount,
                                               bool summaryAlert, const CounterRises &rises) {
    m_tree.repaintTree();

    Outcome outcome;
    outcome.stamp = stampText(m_clock(), m_locale);
    outcome.statusText = tr("Generated: %1").arg(outcome.stamp);
    if (summaryAlert) {
        outcome.rises = rises.summary();
        outcome.alertText = alertText(outcome.stamp, outcome.rises);
    }
    ++reportCount;
    qCDebug(lcReport) << (firstLoad ? "report built:" : "report refreshed:") << siteCounter
                      << "sites";
    return outcome;
}
