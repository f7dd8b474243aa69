/*
 * Feeds reports to ReportLoader and checks the tree, the settings file and the returned Outcome.
 * init() builds a form, a model tester and a loader with a fixed clock around one settings file.
 * load() parses a body and hands over m_reportCount, which a successful load raises and which at 0
 * makes the next load a first one: that restores stored expansion, while later loads refresh the
 * tree and leave the flags alone. Bodies come from samples or from the generators below, and
 * dump() turns the tree into comparable lines.
 */
#include "ReportTests.h"
#include "ReportXml.h"
#include "TestClass.h"

#include "report/ReportLoader.h"
#include "report/ReportTreeModel.h"
#include "report/TTreeViewForm.h"
#include "response/XmlDocument.h"
#include "response/XmlDocumentError.h"
#include "settings/IniFile.h"
#include "settings/IniFileError.h"
#include "settings/IniSettings.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <memory>

namespace {

// An afternoon hour with one-digit minutes and seconds, so the expected 3:07:09 PM shows both the
// 12-hour clock and the padding.
const QDateTime reportTime(QDate(2005, 12, 14), QTime(15, 7, 9));

// The header of a summary report, before its sites.
ReportXml summaryReport() {
    // The sites field stays 1 however many sites a caller adds, so the tests built on it also show
    // that the tree follows the elements and not this number.
    return ReportXml().field("action", "summary").field("eid", "0").field("sites", "1");
}

// A summary report with one site per entry of rowsPerSite, named Site0, Site1, ..., whose
// texts all carry tag.
QByteArray generatedReport(const QList<int> &rowsPerSite, const QString &tag) {
    // Each text names its own place: with tag old, site 2 and row 1 give "old row 2.1" and then
    // old-2-1-1 to old-2-1-4, so a cell put in the wrong place shows up in the dump.
    ReportXml xml = summaryReport();
    for (int s = 0; s < rowsPerSite.size(); ++s) {
        xml.site("Site" + QByteArray::number(s));
        for (int r = 0; r < rowsPerSite[s]; ++r) {
            QList<QByteArray> values{
                QStringLiteral("%1 row %2.%3").arg(tag).arg(s).arg(r).toUtf8()};
            for (int k = 1; k <= 4; ++k)
                values << QStringLiteral("%1-%2-%3-%4").arg(tag).arg(s).arg(r).arg(k).toUtf8();
            xml.row(values);
        }
    }
    return xml.bytes();
}

// The cell texts of generatedReport, as dump() shows them.
QStringList generatedDump(const QList<int> &rowsPerSite, const QString &tag) {
    // Spells the texts in the same patterns as generatedReport, so the two have to change
    // together. A site's line ends in four bars because its counters are empty.
    QStringList lines;
    for (int s = 0; s < rowsPerSite.size(); ++s) {
        lines << QStringLiteral("Site%1||||").arg(s);
        for (int r = 0; r < rowsPerSite[s]; ++r) {
            QString line = QStringLiteral("  %1 row %2.%3").arg(tag).arg(s).arg(r);
            for (int k = 1; k <= 4; ++k)
                line += QStringLiteral("|%1-%2-%3-%4").arg(tag).arg(s).arg(r).arg(k);
            lines << line;
        }
    }
    return lines;
}

// A summary report of one site per entry "name=counter": its first row's first counter is
// counter, its second row's is laterRows (which never counts as a rise).
QByteArray countersReport(const QStringList &sites, const QString &laterRows) {
    ReportXml xml = summaryReport();
    for (const QString &site : sites) {
        // Splits at the last equals sign, so a name may hold one itself; the counter may not.
        const qsizetype split = site.lastIndexOf(u'=');
        xml.site(site.left(split).toUtf8())
            .row({"Today", site.mid(split + 1).toUtf8(), "1", "1", "1"})
            .row({"Week", laterRows.toUtf8(), "1", "1", "1"});
    }
    return xml.bytes();
}

} // namespace

// The fixture is renewed by init() for each test function and each data row. Members are declared
// so that what others are built on comes first: directory and settings before the form, the form
// before the tester and the loader.
class TestReportLoader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void firstLoadRestoresExpansion();
    void singleSiteIsExpanded_data();
    void singleSiteIsExpanded();
    void nameCannotWriteLinesOfItsOwn();
    void nameOutsideTheCodePage();
    void refreshWritesInPlace();
    void refreshWithReorderedSites();
    void viewHearsOfALoadOnce();
    void refreshKeepsWhatTheUserSees();
    void refreshWithAnotherShape_data();
    void refreshWithAnotherShape();
    void skipsCommentsAmongSitesAndRows();
    void largeReportLetsGoOfWhatItHasRead();
    void failures_data();
    void failures();
    void failedRefreshKeepsWhatItWrote();
    void refusedFlagWriteFailsTheLoad();
    void alert_data();
    void alert();
    void stamp_data();
    void stamp();
    void rises_data();
    void rises();
    void risesOnlyWithTheAlert();

private:
    ReportLoader::Outcome load(const QByteArray &body, bool summaryAlert = true);
    QStringList dump() const;
    QList<int> expandedSites() const;
    QModelIndex siteAt(int position) const;
    // Reads the file through an IniFile of its own, so a value that m_settings held but never
    // wrote would not pass. A missing flag comes back as "absent".
    QByteArray storedFlag(const QString &section) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_iniPath;
    IniSettings m_settings;
    // Messages the form passes to its error callback, kept to tell them from errors thrown out of
    // a load.
    QStringList m_reported;
    std::unique_ptr<TTreeViewForm> m_form;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    std::unique_ptr<ReportLoader> m_loader;
    // Handed to the loader, which raises it only when a load succeeds; tests set it to 0 to get a
    // first load again.
    int m_reportCount = 0;
    // Shows whether a load came far enough to ask for the time.
    int m_clockCalls = 0;
};

void TestReportLoader::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_iniPath = m_dir->filePath("vantiro.ini");
    m_settings.setIniFile(m_iniPath);
    m_reported.clear();
    m_form = std::make_unique<TTreeViewForm>(
        m_settings, [this](const QString &message) { m_reported << message; });
    // Small enough that forty sites do not fit, which gives the vertical scroll bar something to
    // scroll.
    m_form->resize(600, 400);
    // Attached before the first load, so it follows the model's signals through every change and
    // turns a broken one into a test failure.
    m_tester = std::make_unique<QAbstractItemModelTester>(
        m_form->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_clockCalls = 0;
    m_loader = std::make_unique<ReportLoader>(
        *m_form, m_settings,
        [this] {
            ++m_clockCalls;
            return reportTime;
        },
        QLocale(QLocale::English, QLocale::UnitedStates));
    m_reportCount = 0;
}

void TestReportLoader::cleanup() {
    // Loader and tester work on the form and its model, so they go first; the directory goes last
    // because the settings file lies in it.
    m_loader.reset();
    m_tester.reset();
    m_form.reset();
    m_dir.reset();
}

ReportLoader::Outcome TestReportLoader::load(const QByteArray &body, bool summaryAlert) {
    // The document ends with this call, so what the tree shows afterwards must be text of its own.
    // Errors of the parser and of the loader pass through to the test.
    XmlDocument document;
    document.load(body);
    return m_loader->load(document, m_reportCount, summaryAlert);
}

// One line per node: the five cell texts joined by "|", rows indented.
QStringList TestReportLoader::dump() const {
    QStringList lines;
    const ReportTreeModel *model = m_form->model();
    // Walks the model and not the view, so rows of collapsed sites are listed too.
    for (int s = 0; s < model->rowCount(); ++s) {
        const QModelIndex site = model->index(s, 0);
        QStringList cells;
        for (int c = 0; c < ReportTreeModel::ColumnCount; ++c)
            cells << site.siblingAtColumn(c).data().toString();
        lines << cells.join(u'|');
        for (int r = 0; r < model->rowCount(site); ++r) {
            cells.clear();
            for (int c = 0; c < ReportTreeModel::ColumnCount; ++c)
                cells << model->index(r, c, site).data().toString();
            lines << QStringLiteral("  ") + cells.join(u'|');
        }
    }
    return lines;
}

QList<int> TestReportLoader::expandedSites() const {
    QList<int> expanded;
    for (int s = 0; s < m_form->model()->rowCount(); ++s) {
        if (m_form->isExpanded(siteAt(s)))
            expanded << s;
    }
    return expanded;
}

QModelIndex TestReportLoader::siteAt(int position) const {
    return m_form->model()->index(position, 0);
}

QByteArray TestReportLoader::storedFlag(const QString &section) const {
    return IniFile(m_iniPath).readValue(section, "expanded", "absent").toUtf8();
}

void TestReportLoader::firstLoadRestoresExpansion() {
    // Alpha is stored collapsed, Beta expanded, and Gamma has no flag at all: the three cases a
    // first load can meet.
    m_settings.WriteBool("Site.Alpha", "expanded", false);
    m_settings.WriteBool("Site.Beta", "expanded", true);

    const ReportLoader::Outcome outcome = load(reportSample("three-sites.xml"));

    QCOMPARE(dump(), QStringList({"Alpha||||", "  Today|11|12|13|14", "  Yesterday|21|22|23|24",
                                  "Beta||||", "  Today|31|32|33|34", "  Yesterday|41|42|43|44",
                                  "Gamma||||", "  Today|51|52|53|54", "  Yesterday|61|62|63|64"}));
    QCOMPARE(expandedSites(), QList<int>({1}));
    QCOMPARE(storedFlag("Site.Alpha"), QByteArray("0"));
    QCOMPARE(storedFlag("Site.Beta"), QByteArray("1"));
    // A site without a flag stays collapsed, and the load does not write one for it.
    QCOMPARE(storedFlag("Site.Gamma"), QByteArray("absent"));
    QCOMPARE(m_reportCount, 1);
    QCOMPARE(outcome.statusText, QStringLiteral("Generated: 12/14/2005 3:07:09 PM"));
    QCOMPARE(m_form->nodeData(siteAt(0)).Level, 0);
    QCOMPARE(m_form->nodeData(m_form->firstChild(siteAt(0))).Level, 1);
}

void TestReportLoader::singleSiteIsExpanded_data() {
    QTest::addColumn<QString>("storedBefore");

    QTest::newRow("no flag stored") << QString();
    QTest::newRow("flag stored false") << QStringLiteral("0");
    QTest::newRow("flag stored true") << QStringLiteral("1");
}

void TestReportLoader::singleSiteIsExpanded() {
    QFETCH(QString, storedBefore);
    // An empty entry stands for a file without the flag. Otherwise the flag is written directly,
    // before the load reads it.
    if (!storedBefore.isEmpty())
        IniFile(m_iniPath).writeValue("Site.My Site!", "expanded", storedBefore);

    load(reportSample("single-site.xml"));

    // The second counter is empty and keeps its column, so the 3 and the 4 do not move up.
    QCOMPARE(dump(), QStringList({"My Site!||||", "  Today|1||3|4"}));
    QCOMPARE(expandedSites(), QList<int>({0}));
    // The load stores the expansion it forced, whether the flag was missing, 0 or 1 before.
    QCOMPARE(storedFlag("Site.My Site!"), QByteArray("1"));
}

void TestReportLoader::nameCannotWriteLinesOfItsOwn() {
    const QByteArray report = ReportXml()
                                  .site("Evil%0D%0A%5BAccount%5D%0AUsername%3Dx")
                                  .row({"a"})
                                  .site("Plain")
                                  .row({"b"})
                                  .bytes();
    load(report);
    QCOMPARE(m_form->nodeData(siteAt(0)).Name, QStringLiteral("Evil\r\n[Account]\nUsername=x"));
    // With two sites the load forces no expansion, so this is what writes the flag under the
    // decoded name.
    m_form->VST()->expand(siteAt(0));

    const QByteArray written = fileBytes(m_iniPath);
    // One line for the section and one for the flag. A raw line break in the name would add lines
    // and open an [Account] section with a Username of its own.
    QCOMPARE(written.count('\n'), 2);
    QVERIFY(written.startsWith("[Site.Evil%0D%0A[Account]%0AUsername=x]"));
    QCOMPARE(IniFile(m_iniPath).readValue("Account", "Username", "absent"),
             QStringLiteral("absent"));

    // The flag is found again by the next first load.
    m_reportCount = 0;
    // The first load builds the tree anew, so the expansion can only come from the flag, found
    // under the same encoded section name.
    load(report);
    QCOMPARE(expandedSites(), QList<int>({0}));
}

void TestReportLoader::nameOutsideTheCodePage() {
    // The site's name passes through the service's code page: what it lacks shows as "?".
    load(ReportXml().site("\xE6\x97\xA5\xE6\x9C\xAC+Shop").row({"a"}).bytes());
    // The six bytes are two characters in UTF-8, hence two question marks; the plus is a blank in
    // URL encoding.
    QCOMPARE(dump(), QStringList({"?? Shop||||", "  a||||"}));
    QCOMPARE(storedFlag("Site.?? Shop"), QByteArray("1"));
    // 0x1A is the ASCII substitute character, which a converter may put for what it lacks. The
    // section has to be written with the question marks the tree shows.
    QVERIFY(!fileBytes(m_iniPath).contains("%1A"));
}

void TestReportLoader::refreshWritesInPlace() {
    load(reportSample("three-sites.xml"));
    m_form->VST()->expand(siteAt(0));
    // A flag that a refresh must neither read nor apply.
    m_settings.WriteBool("Site.Gamma", "expanded", true);
    // Taken after both flags are written, so any difference later comes from the refresh itself.
    const QByteArray settingsBefore = fileBytes(m_iniPath);

    const ReportLoader::Outcome outcome = load(reportSample("three-sites-refresh.xml"));

    QCOMPARE(dump(),
             QStringList({"Alpha||||", "  Today|111|112|113|114", "  This week|121|122|123|124",
                          "Beta||||", "  Today|131|132|133|134", "  This week|141|142|143|144",
                          "Gamma||||", "  Today|151|152|153|154", "  This week|161|162|163|164"}));
    // Gamma stays collapsed despite its stored flag: a refresh keeps the expansion the tree has.
    QCOMPARE(expandedSites(), QList<int>({0}));
    QCOMPARE(fileBytes(m_iniPath), settingsBefore);
    QCOMPARE(m_reportCount, 2);
    QCOMPARE(outcome.stamp, QStringLiteral("12/14/2005 3:07:09 PM"));
}

void TestReportLoader::viewHearsOfALoadOnce() {
    const ReportTreeModel *model = m_form->model();
    // The spies start before the first load, so the counts add up over both loads.
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    QSignalSpy layout(model, &QAbstractItemModel::layoutChanged);

    load(reportSample("three-sites.xml"));
    // The tree is built inside a model reset; row by row, the view would hear of an insertion for
    // each node.
    QCOMPARE(inserted.size(), 0);
    QCOMPARE(reset.size(), 2); // emptied, then built
    QCOMPARE(changed.size(), 0);

    load(reportSample("three-sites-refresh.xml"));
    QCOMPARE(changed.size(), 1);
    const QList<QVariant> range = changed.first();
    // One range from the first cell of the first site to the last cell of the third. The rows
    // below the sites changed as well, but get no signal of their own.
    QCOMPARE(range.at(0).value<QModelIndex>(), model->index(0, 0));
    QCOMPARE(range.at(1).value<QModelIndex>(), model->index(2, ReportTreeModel::ColumnCount - 1));
    QCOMPARE(inserted.size(), 0);
    QCOMPARE(layout.size(), 0);
    // Still the two from the first load: a report of the same shape must not reset the model, as
    // that would cost the view its expansion and selection.
    QCOMPARE(reset.size(), 2);
}

void TestReportLoader::refreshWithReorderedSites() {
    load(reportSample("three-sites.xml"));
    m_form->VST()->expand(siteAt(0));
    const QByteArray settingsBefore = fileBytes(m_iniPath);

    load(reportSample("three-sites-reordered.xml"));

    QCOMPARE(dump(), QStringList({"Gamma||||", "  Today|51|52|53|54", "  Yesterday|61|62|63|64",
                                  "Alpha||||", "  Today|11|12|13|14", "  Yesterday|21|22|23|24",
                                  "Beta||||", "  Today|31|32|33|34", "  Yesterday|41|42|43|44"}));
    // Each node keeps its expansion, whatever site it now shows.
    QCOMPARE(expandedSites(), QList<int>({0}));
    // Position 0 now shows Gamma, expanded because Alpha was. That is no choice of the user, so no
    // flag is written for Gamma.
    QCOMPARE(fileBytes(m_iniPath), settingsBefore);
}

void TestReportLoader::refreshKeepsWhatTheUserSees() {
    QList<int> shape(40, 3);
    load(generatedReport(shape, "old"));
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QTreeView *tree = m_form->VST();
    tree->expand(siteAt(5));
    tree->expand(siteAt(20));
    // Held across the refresh and compared afterwards, which works only because a refresh of the
    // same shape keeps the nodes and does not reset the model.
    const QModelIndex current = m_form->model()->index(1, 0, siteAt(20));
    tree->setCurrentIndex(current);
    tree->scrollTo(current, QAbstractItemView::PositionAtTop);
    const int scrolled = tree->verticalScrollBar()->value();
    // At 0 the later comparison would prove nothing, as a view that jumped to the top would pass
    // too.
    QVERIFY(scrolled > 0);

    load(generatedReport(shape, "new"));
    // Views put off part of their layout to the event loop, so a late jump would show only after
    // this.
    QApplication::processEvents();

    QCOMPARE(dump(), generatedDump(shape, "new"));
    QCOMPARE(expandedSites(), QList<int>({5, 20}));
    QCOMPARE(tree->currentIndex(), current);
    QVERIFY(tree->selectionModel()->isRowSelected(current.row(), current.parent()));
    QCOMPARE(tree->verticalScrollBar()->value(), scrolled);
    QCOMPARE(tree->header()->sectionSize(0), 150);
    QCOMPARE(tree->header()->sectionSize(4), 100);
}

// A shape lists the rows of each site, so {2, 2, 2, 3} is four sites, the last with three rows.
void TestReportLoader::refreshWithAnotherShape_data() {
    QTest::addColumn<QList<int>>("shape");
    QTest::addColumn<QList<int>>("expanded");

    // Before: three sites with two rows each; the user has expanded the first and the third.
    QTest::newRow("one more site") << QList<int>{2, 2, 2, 3} << QList<int>{0, 2};
    // The expanded third site goes, and its place in the expected list with it.
    QTest::newRow("one site less") << QList<int>{2, 2} << QList<int>{0};
    // Position 0 was expanded already, so the rule for a lone site changes nothing here and the
    // flags stay as they were.
    QTest::newRow("a single site left") << QList<int>{3} << QList<int>{0};
    QTest::newRow("more rows in a collapsed site") << QList<int>{2, 4, 2} << QList<int>{0, 2};
    QTest::newRow("more rows in an expanded site") << QList<int>{2, 2, 5} << QList<int>{0, 2};
    QTest::newRow("fewer rows in an expanded site") << QList<int>{1, 2, 2} << QList<int>{0, 2};
    QTest::newRow("everything differs") << QList<int>{3, 1} << QList<int>{0};
}

void TestReportLoader::refreshWithAnotherShape() {
    QFETCH(QList<int>, shape);
    QFETCH(QList<int>, expanded);

    load(generatedReport({2, 2, 2}, "old"));
    m_form->VST()->expand(siteAt(0));
    m_form->VST()->expand(siteAt(2));
    const QByteArray settingsBefore = fileBytes(m_iniPath);

    load(generatedReport(shape, "new"));

    QCOMPARE(dump(), generatedDump(shape, "new"));
    QCOMPARE(expandedSites(), expanded);
    // Nodes that go or are rebuilt must not count as collapsed by the user, or the flags of Site0
    // and Site2 would be overwritten.
    QCOMPARE(fileBytes(m_iniPath), settingsBefore);
    QCOMPARE(m_reportCount, 2);
}

void TestReportLoader::skipsCommentsAmongSitesAndRows() {
    // The first site is found by its element name, past the note. Its later siblings count
    // whatever they are called, so the entry element becomes site B.
    load("<r><body><note>before the first site</note><site><name>A</name><!-- c -->"
         "<row><val0>a1</val0></row><!-- between rows --><?pi x?><row><val0>a2</val0></row>"
         "</site><!-- between sites --><?pi y?><entry><name>B</name><row><val0>b1</val0></row>"
         "</entry></body></r>");

    QCOMPARE(dump(), QStringList({"A||||", "  a1||||", "  a2||||", "B||||", "  b1||||"}));
}

void TestReportLoader::largeReportLetsGoOfWhatItHasRead() {
    // Enough sites for the document's nodes to fill several of its blocks, each let go of
    // while later sites are still to be read.
    const QList<int> shape(3000, 2);
    // A block let go of too early would show as wrong or missing text somewhere among these 9000
    // nodes.
    load(generatedReport(shape, "big"));
    QCOMPARE(dump(), generatedDump(shape, "big"));
    // A refresh reads a document of its own the same way.
    load(generatedReport(shape, "again"));
    QCOMPARE(dump(), generatedDump(shape, "again"));
}

void TestReportLoader::failures_data() {
    QTest::addColumn<bool>("firstLoad");
    QTest::addColumn<QByteArray>("body");

    // All of these are well-formed XML, so the parser takes them and the error has to come from
    // the loader. A name or counter must be a single text: an element in it, or a comment or CDATA
    // section beside it, is refused.
    const QList<QPair<const char *, QByteArray>> bodies = {
        {"no body", "<r><header/></r>"},
        {"body below another element", "<r><x><body><site><row/></site></body></x></r>"},
        {"no site", "<r><body><!-- none --><place><row/></place></body></r>"},
        {"site without row", "<r><body><site><name>A</name><line/></site></body></r>"},
        {"val1 holds an element", "<r><body><site><name>A</name><row><val0>x</val0>"
                                  "<val1><b>1</b></val1></row></site></body></r>"},
        {"val1 holds a comment beside its text",
         "<r><body><site><name>A</name><row><val0>x</val0><val1>1<!-- c --></val1></row></site>"
         "</body></r>"},
        {"name holds two texts",
         "<r><body><site><name>A<![CDATA[B]]></name><row/></site></body></r>"},
    };
    // Each body runs twice, since a first load and a refresh take different ways through the tree
    // and both must refuse it.
    for (const auto &[name, body] : bodies) {
        QTest::addRow("first load: %s", name) << true << body;
        QTest::addRow("refresh: %s", name) << false << body;
    }
}

void TestReportLoader::failures() {
    QFETCH(bool, firstLoad);
    QFETCH(QByteArray, body);

    if (!firstLoad)
        load(reportSample("three-sites.xml"));
    const int countBefore = m_reportCount;
    const int clockCallsBefore = m_clockCalls;

    XmlDocument document;
    // Parsed outside the check below, so an error of the parser cannot pass for the loader's.
    document.load(body);
    std::optional<ReportLoader::Outcome> outcome;
    QVERIFY_THROWS_EXCEPTION(XmlDocumentError,
                             outcome = m_loader->load(document, m_reportCount, true));
    QVERIFY(!outcome);
    // A failed load must not count, or the load after a failed first one would be taken for a
    // refresh and skip the stored flags.
    QCOMPARE(m_reportCount, countBefore);
    QCOMPARE(m_clockCalls, clockCallsBefore);
}

void TestReportLoader::failedRefreshKeepsWhatItWrote() {
    load(reportSample("three-sites.xml"));
    QByteArray broken = reportSample("three-sites-refresh.xml");
    // 131 is the first counter of Beta, the second site, so reading fails once Alpha has been
    // written.
    broken.replace("<val1>131</val1>", "<val1>13<b>1</b></val1>");

    QVERIFY_THROWS_EXCEPTION(XmlDocumentError, load(broken));

    // The first site and the second site's name are new; the rest keep their old records.
    QCOMPARE(dump(),
             QStringList({"Alpha||||", "  Today|111|112|113|114", "  This week|121|122|123|124",
                          "Beta||||", "  Today|31|32|33|34", "  Yesterday|41|42|43|44", "Gamma||||",
                          "  Today|51|52|53|54", "  Yesterday|61|62|63|64"}));
    // Still 1, so the next report is treated as a refresh of this half-updated tree.
    QCOMPARE(m_reportCount, 1);
}

void TestReportLoader::refusedFlagWriteFailsTheLoad() {
    // An ordinary file where the settings path needs a directory, so the write fails whatever
    // rights the test runs with.
    QFile blocker(m_dir->filePath("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    m_settings.setIniFile(m_dir->filePath("blocker/vantiro.ini"));

    // The single-site report is used because its load has a flag to write; a report of several
    // sites would load without touching the file.
    QVERIFY_THROWS_EXCEPTION(IniFileError, load(reportSample("single-site.xml")));
    QCOMPARE(m_reportCount, 0);
    QCOMPARE(m_clockCalls, 0);
    // The error went to the loader, not to the report meant for the user's own expansions.
    QVERIFY(m_reported.isEmpty());
}

void TestReportLoader::alert_data() {
    QTest::addColumn<bool>("summaryAlert");
    QTest::newRow("alert asked for") << true;
    QTest::newRow("no alert") << false;
}

void TestReportLoader::alert() {
    QFETCH(bool, summaryAlert);

    const ReportLoader::Outcome outcome = load(reportSample("three-sites.xml"), summaryAlert);

    QCOMPARE(outcome.statusText, QStringLiteral("Generated: 12/14/2005 3:07:09 PM"));
    QCOMPARE(m_reportCount, 1);
    // One reading serves both texts, so the status line and the alert cannot differ by a second.
    QCOMPARE(m_clockCalls, 1);
    if (!summaryAlert) {
        QVERIFY(!outcome.alertText);
        return;
    }
    QVERIFY(outcome.alertText);
    // The line breaks are line feed first, then carriage return. The literals are split because a
    // hex escape takes every hex digit after it: \x0D followed directly by 12 would be read as one
    // escape.
    QCOMPARE(outcome.alertText->toLatin1(), QByteArray("\x0A\x0D"
                                                       "General Summary Report update complete."
                                                       "\x0A\x0D\x0A\x0D"
                                                       "12/14/2005 3:07:09 PM"));
    QVERIFY(outcome.alertText->endsWith(outcome.stamp));
}

void TestReportLoader::stamp_data() {
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("stamp");

    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    const QDate day(2005, 12, 14);
    QTest::newRow("afternoon") << QDateTime(day, QTime(15, 7, 9)) << us
                               << QStringLiteral("12/14/2005 3:07:09 PM");
    // At midnight the time is left out and the date stands alone.
    QTest::newRow("midnight") << QDateTime(day, QTime(0, 0, 0)) << us
                              << QStringLiteral("12/14/2005");
    // Only hours, minutes and seconds decide; half a second past midnight still counts as
    // midnight.
    QTest::newRow("midnight and some milliseconds")
        << QDateTime(day, QTime(0, 0, 0, 500)) << us << QStringLiteral("12/14/2005");
    QTest::newRow("one second after midnight")
        << QDateTime(day, QTime(0, 0, 1)) << us << QStringLiteral("12/14/2005 12:00:01 AM");
    QTest::newRow("German") << QDateTime(day, QTime(15, 7, 9)) << german
                            << QStringLiteral("14.12.2005 15:07:09");
    // Short formats that already give four digits stay as they are.
    QTest::newRow("British") << QDateTime(day, QTime(15, 7, 9))
                             << QLocale(QLocale::English, QLocale::UnitedKingdom)
                             << QStringLiteral("14/12/2005 15:07:09");
    QTest::newRow("Swedish") << QDateTime(day, QTime(9, 7, 9))
                             << QLocale(QLocale::Swedish, QLocale::Sweden)
                             << QStringLiteral("2005-12-14 09:07:09");
    // Quoted text of a format is left alone.
    QTest::newRow("Bulgarian") << QDateTime(day, QTime(0, 0, 0))
                               << QLocale(QLocale::Bulgarian, QLocale::Bulgaria)
                               << QString::fromUtf8("14.12.2005 г.");
    // Years before 1000 keep four digits.
    QTest::newRow("early year") << QDateTime(QDate(987, 6, 5), QTime(0, 0, 0)) << us
                                << QStringLiteral("6/5/0987");
}

void TestReportLoader::stamp() {
    QFETCH(QDateTime, time);
    QFETCH(QLocale, locale);
    QFETCH(QString, stamp);

    // A loader of its own, as the one from init() has its clock and locale fixed.
    ReportLoader loader(
        *m_form, m_settings, [time] { return time; }, locale);
    XmlDocument document;
    document.load(generatedReport({1, 1}, "t"));
    const ReportLoader::Outcome outcome = loader.load(document, m_reportCount, true);
    QCOMPARE(outcome.stamp, stamp);
    QCOMPARE(outcome.statusText, QStringLiteral("Generated: ") + stamp);
    // A blank line parts the announcement from the stamp, hence two line breaks in a row.
    QVERIFY(outcome.alertText->endsWith(QStringLiteral("\n\r\n\r") + stamp));
}

void TestReportLoader::rises_data() {
    QTest::addColumn<QStringList>("before"); // empty: the report is the first
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("rises");

    // 228 - 100 = 128; b.example stays at 7 and is not named.
    QTest::newRow("rise") << QStringList{"www.example.com=100", "b.example=7"}
                          << QStringList{"www.example.com=228", "b.example=7"}
                          << "www.example.com +128 page views";
    // The rises are a 5, b 100, c 1, d 50 and e 5. b and d lead, a takes the third place from e
    // because it comes first in the report, and c is left out.
    QTest::newRow("several sites ranked, at most three")
        << QStringList{"a=10", "b=5", "c=1", "d=0", "e=3"}
        << QStringList{"a=15", "b=105", "c=2", "d=50", "e=8"}
        << "b +100 page views, d +50 page views, a +5 page views";
    QTest::newRow("equal rises in report order")
        << QStringList{"a=1", "b=1"} << QStringList{"a=3", "b=3"}
        << "a +2 page views, b +2 page views";
    QTest::newRow("one page view")
        << QStringList{"a=41"} << QStringList{"a=42"} << "a +1 page view";
    QTest::newRow("fall only") << QStringList{"a=100", "b=5"} << QStringList{"a=90", "b=0"}
                               << QString();
    QTest::newRow("unchanged") << QStringList{"a=100", "b=5"} << QStringList{"a=100", "b=5"}
                               << QString();
    // Each pair has at least one side that is not digits alone or does not fit 64 bits, so none
    // counts as a rise, not even 1,234 to 1,300.
    QTest::newRow("non-numeric") << QStringList{"grouped=1,234", "blank= 5",    "sign=+5",
                                                "word=n/a",      "became=x",    "was=7",
                                                "huge=1",        "fraction=1.5"}
                                 << QStringList{"grouped=1,300",
                                                "blank= 9",
                                                "sign=+9",
                                                "word=12",
                                                "became=12",
                                                "was=x",
                                                "huge=99999999999999999999",
                                                "fraction=2.5"}
                                 << QString();
    // Leading zeros are allowed here, unlike in the grouped cells: a goes from 1 to 10^18, a rise
    // of eighteen nines. b ends at the largest signed 64-bit value, so its new counter still fits.
    QTest::newRow("nineteen digits that fit, leading zeros")
        << QStringList{"a=0000000000000000001", "b=9223372036854775806"}
        << QStringList{"a=1000000000000000000", "b=9223372036854775807"}
        << "a +999999999999999999 page views, b +1 page view";
    QTest::newRow("first report") << QStringList{} << QStringList{"a=100"} << QString();
    // The new site has no earlier counter to compare with, so its 500 is not a rise of 500.
    QTest::newRow("new site") << QStringList{"a=1"} << QStringList{"a=2", "new=500"}
                              << "a +1 page view";
    // Sites are compared by name: going by position would report a rise of 499 for a site that was
    // not there before.
    QTest::newRow("site renamed in place")
        << QStringList{"old=1"} << QStringList{"new=500"} << QString();
    // Matched by name, a rises from 1 to 30 and c from 100 to 101, while b stays at 10.
    QTest::newRow("sites moved") << QStringList{"a=1", "b=10", "c=100"}
                                 << QStringList{"c=101", "a=30", "b=10"}
                                 << "a +29 page views, c +1 page view";
    // b moves from position 1 to 0, and 9 - 2 = 7. Its old counter has to be taken before the
    // refresh writes over the tree.
    QTest::newRow("site moved in from the end")
        << QStringList{"a=1", "b=2"} << QStringList{"b=9"} << "b +7 page views";
    // Sites of the same name are paired in their order: 1 with 2 gives the rise, 50 with 50 gives
    // none.
    QTest::newRow("same name twice")
        << QStringList{"a=1", "a=50"} << QStringList{"a=2", "a=50"} << "a +1 page view";
    // x with 7 gives nothing and 5 with 6 gives 1. Leaving the x out of the pairing would set 7
    // against 5 and report 2.
    QTest::newRow("same name twice, the first counter no number")
        << QStringList{"a=x", "a=5"} << QStringList{"a=7", "a=6"} << "a +1 page view";
    // A name of 60 characters is cut to 39 and an ellipsis, 40 in all. The encoded line feed of
    // the other name would break the alert's line, so it becomes a blank.
    QTest::newRow("long name cut, line break as a blank")
        << QStringList{QStringLiteral("x").repeated(60) + "=1", "two%0Alines=1"}
        << QStringList{QStringLiteral("x").repeated(60) + "=9", "two%0Alines=2"}
        << QStringLiteral("x").repeated(39) + QChar(0x2026) +
               " +8 page views, two lines +1 page view";
}

void TestReportLoader::rises() {
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QString, rises);

    // An empty list skips this load, which makes the next one the first report.
    if (!before.isEmpty())
        load(countersReport(before, QStringLiteral("1")));
    // The second row of each site leaps from 1 to 100000. A loader that looked beyond the first
    // row would name a rise of 99999.
    const ReportLoader::Outcome outcome = load(countersReport(after, QStringLiteral("100000")));

    QCOMPARE(outcome.rises, rises);
    QVERIFY(outcome.alertText);
    const QString announcement = QStringLiteral("\n\rGeneral Summary Report update complete.\n\r"
                                                "\n\r12/14/2005 3:07:09 PM");
    // The rises follow on a line of their own; without any, the text ends with the stamp and no
    // line break after it.
    QCOMPARE(*outcome.alertText,
             rises.isEmpty() ? announcement : announcement + QStringLiteral("\n\r") + rises);
}

// Without the alert nothing is compared; the report after that compares with the one before it.
void TestReportLoader::risesOnlyWithTheAlert() {
    load(countersReport({"a=1"}, QStringLiteral("1")));
    const ReportLoader::Outcome quiet = load(countersReport({"a=5"}, QStringLiteral("1")), false);
    QVERIFY(quiet.rises.isEmpty());
    QVERIFY(!quiet.alertText);
    const ReportLoader::Outcome next = load(countersReport({"a=12"}, QStringLiteral("1")));
    // 12 - 5 = 7: the quiet load still updated the tree, as a comparison with the first report
    // would give 11.
    QCOMPARE(next.rises, QStringLiteral("a +7 page views"));
}

VANTIRO_TEST_CLASS(TestReportLoader)

#include "TestReportLoader.moc"
