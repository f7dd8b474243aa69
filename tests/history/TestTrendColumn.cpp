/*
 * Checks the trend column of the report tree: its text, colours and width, the sorting of sites by
 * change, and the chart that a row opens. Most tests build a form, let fillSites() add sites with
 * one row each and hand the model a table of trends, then read the result back through the tree,
 * the header's actions or the delegate's functions for text and layout. The last two tests put a
 * HistoryController on the form instead of relying on trends set by hand alone. The forms share
 * settings whose ini file lies in a folder that init() replaces.
 */
#include "HistoryTests.h"
#include "Looks.h"
#include "TestClass.h"
#include "TextContrast.h"

#include "history/HistoryController.h"
#include "history/HistoryRecorder.h"
#include "history/TrendChartView.h"
#include "history/TrendChartWindow.h"
#include "report/ReportItemDelegate.h"
#include "report/ReportTreeModel.h"
#include "report/TTreeViewForm.h"
#include "settings/IniSettings.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <limits>
#include <optional>

namespace {

// A site has a name and no counters. The last field is 0 for a site and 1 for a row in these
// tests.
TNodeData siteRecord(const QString &name) {
    return TNodeData{name, {}, {}, {}, {}, 0};
}

// One text for all four counters, since these tests need no difference between them.
TNodeData rowRecord(const QString &label, const QString &count) {
    return TNodeData{label, count, count, count, count, 1};
}

// The five numbers of the series are the same for all rows here, so tests can differ only in the
// change. std::nullopt stands for a row without a known change, which is not the same as a change
// of 0.
RowTrend trendOf(std::optional<qint64> change) {
    return RowTrend{{3, 5, 4, 8, 12}, change};
}

// Sites "a", "b", "c" with one row each, whose changes are given.
void fillSites(TTreeViewForm &form, const std::vector<std::optional<qint64>> &changes) {
    // One entry per site in report order, each a list with one trend per row. The positions tie a
    // trend to its row, so the table has to be filled in the order in which the nodes are added.
    auto table = std::make_shared<TrendTable>();
    const QStringList names{QStringLiteral("a.example"), QStringLiteral("b.example"),
                            QStringLiteral("c.example")};
    // There are three names, so at most three changes can be given. The sites are added to what
    // the form already holds; a form that is filled again has to be cleared first.
    for (size_t s = 0; s < changes.size(); ++s) {
        const QModelIndex site = form.addSite();
        form.SetNodeData(site, siteRecord(names[qsizetype(s)]));
        form.SetNodeData(form.addRow(site),
                         rowRecord(QStringLiteral("Today"), QStringLiteral("10")));
        table->push_back({trendOf(changes[s])});
    }
    // Set once the rows are there, as a whole table.
    form.model()->setTrends(table);
}

// Walks the sites in the order the form gives them. That is the sorted order when the model sorts
// by change, which is what makes this function fit to check the sorting.
QStringList siteNames(const TTreeViewForm &form) {
    QStringList names;
    for (QModelIndex site = form.firstSite(); site.isValid(); site = form.nextSibling(site))
        names << form.nodeData(site).Name;
    return names;
}

// Finds the action by its object name, so the tests do not depend on its translated text. The
// result is null if the header has no such action.
QAction *headerAction(const TTreeViewForm &form, const QString &name) {
    return form.VST()->header()->findChild<QAction *>(name);
}

} // namespace

// The trend column: the change as a signed number with an arrow, readable under light and
// dark palettes, selected or not; the sites sorted by it from the header's menu.
class TestTrendColumn : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void changeTexts_data();
    void changeTexts();
    void readableChanges_data();
    void readableChanges();
    void columnFitsTheWidestChange_data();
    void columnFitsTheWidestChange();
    void sortsSitesByChange();
    void loadWhileSortedWritesByReportOrder();
    void hiddenWhileNoHistoryIsKept();
    void everyRowShowsItsOwnChart_data();
    void everyRowShowsItsOwnChart();

private:
    // An optional, so that it can be constructed in initTestCase() and destroyed in
    // cleanupTestCase(), and does not live as long as the test object.
    std::optional<ContrastLooks> m_looks;
    std::unique_ptr<QTemporaryDir> m_folder;
    // Given to the forms on construction. It is declared after m_folder and so destroyed before
    // it, while the folder of its ini file still exists.
    IniSettings m_settings;
};

void TestTrendColumn::initTestCase() {
    m_looks.emplace();
}

void TestTrendColumn::cleanupTestCase() {
    m_looks.reset();
}

// Runs before each test function and data row. Setting the palette again makes the start the same,
// whichever palette the row before used.
void TestTrendColumn::init() {
    QApplication::setPalette(lightPalette());
    m_folder = std::make_unique<QTemporaryDir>();
    // The folder has just been replaced, so the settings must be pointed to a file in the new one.
    m_settings.setIniFile(m_folder->filePath(QStringLiteral("vantiro.ini")));
}

// A rise has an arrow up and a plus sign, a fall an arrow down and a minus sign, and 0 has
// neither.
void TestTrendColumn::changeTexts_data() {
    QTest::addColumn<qint64>("change");
    QTest::addColumn<QString>("text");
    QTest::newRow("rise") << qint64(12) << QStringLiteral("\u25B2 +12");
    QTest::newRow("fall") << qint64(-5) << QStringLiteral("\u25BC -5");
    QTest::newRow("none") << qint64(0) << QStringLiteral("0");
    // This value has no positive counterpart in 64 bits, so a text made from a minus sign and the
    // negated number would overflow.
    QTest::newRow("the smallest change")
        << std::numeric_limits<qint64>::min() << QStringLiteral("\u25BC -9223372036854775808");
}

void TestTrendColumn::changeTexts() {
    QFETCH(qint64, change);
    QFETCH(QString, text);
    QCOMPARE(ReportItemDelegate::changeText(change), text);
}

// Large fonts and long numbers both widen the text, so the rows combine the two.
void TestTrendColumn::columnFitsTheWidestChange_data() {
    QTest::addColumn<int>("points");
    QTest::addColumn<qint64>("widest");
    QTest::newRow("9 pt") << 9 << qint64(-4551234);
    QTest::newRow("14 pt, the Total row's rise") << 14 << qint64(45512);
    QTest::newRow("14 pt, a large fall") << 14 << qint64(-98765432);
}

// The column keeps its designed width while the changes fit and grows when one does not. The check
// asks the delegate for the same layout and text that it uses for a cell.
void TestTrendColumn::columnFitsTheWidestChange() {
    QFETCH(int, points);
    QFETCH(qint64, widest);
    TTreeViewForm form(m_settings, [](const QString &) {});
    QFont font = form.font();
    font.setPointSize(points);
    form.setFont(font);
    QTreeView *tree = form.VST();
    QHeaderView *header = tree->header();
    const int column = ReportTreeModel::TrendColumn;
    // Read after the font is set and before there is any data, so it is the width for this font.
    const int designed = header->sectionSize(column);

    // Small changes keep the designed width; then a report whose one row changed a lot.
    fillSites(form, {3, -2, 1});
    QCOMPARE(header->sectionSize(column), designed);
    // Without this the second filling would add three more sites to the first three.
    form.clear();
    fillSites(form, {3, widest, 1});

    // A cell as wide as the column is now. Its place does not matter, as only the width of the
    // part for the change is used.
    const QRect cell(0, 0, header->sectionSize(column), tree->fontMetrics().height() + 4);
    const QRect change = ReportItemDelegate::trendLayout(cell, tree->fontMetrics()).change;
    const QString text = ReportItemDelegate::changeText(widest);
    // elidedText() returns the text unchanged only if it fits; otherwise it ends in an ellipsis
    // and the comparison fails.
    QCOMPARE(tree->fontMetrics().elidedText(text, Qt::ElideRight, change.width()), text);
}

void TestTrendColumn::readableChanges_data() {
    addPaletteRows();
}

// Takes one picture of the form and checks the contrast in each place where a change is drawn: on
// sites, on rows and on a selected row. The palette is either in place before the form is made or
// switched while it is shown, as colours kept from creation would show up only in the second case.
void TestTrendColumn::readableChanges() {
    QFETCH(QPalette, palette);
    QFETCH(bool, beforeCreation);
    applyPaletteAtCreation(palette, beforeCreation);

    TTreeViewForm form(m_settings, [](const QString &) {});
    form.resize(820, 300);
    // A rise, a fall and no change, in the order of the names used below.
    fillSites(form, {1234, -56, 0});
    for (QModelIndex site = form.firstSite(); site.isValid(); site = form.nextSibling(site))
        form.setExpanded(site, true);
    QTreeView *tree = form.VST();
    // The row of the second site, so the selected look is tested on the fall.
    const QModelIndex selected = form.firstChild(form.nextSibling(form.firstSite()));
    tree->selectionModel()->select(selected,
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    if (!beforeCreation)
        TextContrast::switchPalette(&form, palette);

    const QImage image = form.grab().toImage();
    QList<TextContrast::Region> regions;
    const QStringList names{QStringLiteral("rise (site)"), QStringLiteral("fall (site)"),
                            QStringLiteral("no change (site)")};
    int s = 0;
    for (QModelIndex site = form.firstSite(); site.isValid(); site = form.nextSibling(site), ++s) {
        // Both the site and its row have a cell in the trend column, which gives two regions per
        // site.
        for (const QModelIndex &node : {site, form.firstChild(site)}) {
            const QModelIndex cell = node.siblingAtColumn(ReportTreeModel::TrendColumn);
            const QRect change =
                ReportItemDelegate::trendLayout(tree->visualRect(cell), tree->fontMetrics()).change;
            // Turns "fall (site)" into "fall (selected row)" or, for the other sites, "rise (row)"
            // and "no change (row)", so a failure tells which place cannot be read.
            QString name = names[s];
            if (node != site)
                name.replace(QStringLiteral("site"), node == selected
                                                         ? QStringLiteral("selected row")
                                                         : QStringLiteral("row"));
            regions << TextContrast::Region{
                name, TextContrast::inWindow(tree->viewport(), change, &form)};
        }
    }
    QHeaderView *header = tree->header();
    const int column = ReportTreeModel::TrendColumn;
    const QRect section(header->sectionViewportPosition(column), 0, header->sectionSize(column),
                        header->height());
    // Three pixels are left out on each side, so that the lines around the section are not
    // measured as text.
    regions << TextContrast::Region{
        QStringLiteral("heading"),
        TextContrast::inWindow(header->viewport(), section.adjusted(3, 3, -3, -3), &form)};
    TextContrast::check(image, regions);

    // A rise and a fall are told apart by colour too.
    const QColor base = tree->palette().color(QPalette::Base);
    // The two texts differ by arrow and sign already; this compares the colours chosen for the
    // same background.
    QVERIFY(ReportItemDelegate::changeColour(5, tree->palette(), base) !=
            ReportItemDelegate::changeColour(-5, tree->palette(), base));
}

void TestTrendColumn::sortsSitesByChange() {
    TTreeViewForm form(m_settings, [](const QString &) {});
    // The site in the middle has no change. Sorted by change it comes last, after 20 and 5.
    fillSites(form, {5, std::nullopt, 20});
    form.setExpanded(form.firstSite(), true); // a.example
    QCOMPARE(form.VST()->header()->contextMenuPolicy(), Qt::ActionsContextMenu);

    headerAction(form, QStringLiteral("SortByChangeAction"))->trigger();
    QCOMPARE(siteNames(form), (QStringList{QStringLiteral("c.example"), QStringLiteral("a.example"),
                                           QStringLiteral("b.example")}));
    // The expansion moved with its site.
    const QModelIndex a = form.nextSibling(form.firstSite());
    QVERIFY(form.isExpanded(a));
    QVERIFY(!form.isExpanded(form.firstSite()));
    QCOMPARE(form.nodeData(form.firstChild(a)).Name, QStringLiteral("Today"));

    // New trends sort again.
    auto table =
        std::make_shared<TrendTable>(TrendTable{{trendOf(1)}, {trendOf(50)}, {trendOf(-3)}});
    // The table is in report order, a, b, c, although the view shows c, a, b at this moment. So b
    // has 50, a has 1 and c has -3, and a fall comes after a small rise.
    form.model()->setTrends(table);
    QCOMPARE(siteNames(form), (QStringList{QStringLiteral("b.example"), QStringLiteral("a.example"),
                                           QStringLiteral("c.example")}));

    headerAction(form, QStringLiteral("ReportOrderAction"))->trigger();
    QCOMPARE(siteNames(form), (QStringList{QStringLiteral("a.example"), QStringLiteral("b.example"),
                                           QStringLiteral("c.example")}));
    // The expansion of a.example has now followed it from the first place to the second and back.
    QVERIFY(form.isExpanded(form.firstSite()));
}

// While the view is sorted c, a, b, a refresh has to reach the sites as the report lists them. If
// it wrote by the sorted order, c.example would become "a2" and the result would read a2, b2, c2.
void TestTrendColumn::loadWhileSortedWritesByReportOrder() {
    TTreeViewForm form(m_settings, [](const QString &) {});
    fillSites(form, {5, std::nullopt, 20});
    form.model()->setSiteOrder(ReportTreeModel::SiteOrder::ByChange);
    // A refresh writes by position in report order, as the loader does.
    form.beginUpdate();
    // Between beginUpdate() and endUpdate() this walk goes in report order: a, b, c. Afterwards
    // the same walk gives the sorted order again.
    QModelIndex site = form.firstSite();
    for (const QString &name : {QStringLiteral("a2"), QStringLiteral("b2"), QStringLiteral("c2")}) {
        form.SetNodeData(site, siteRecord(name));
        site = form.nextSibling(site);
    }
    form.endUpdate();
    QCOMPARE(siteNames(form),
             (QStringList{QStringLiteral("c2"), QStringLiteral("a2"), QStringLiteral("b2")}));
    // The new names have not moved the trends: the site on top is still the one whose row changed
    // by 20.
    QCOMPARE(form.model()
                 ->index(0, ReportTreeModel::TrendColumn)
                 .data(ReportTreeModel::TrendRole)
                 .value<RowTrend>()
                 .change,
             std::optional<qint64>(20));
}

// Without a history there is nothing to compare with, so the column goes away, and the model gives
// no trend for its cells either. Switching the history on again brings the column back.
void TestTrendColumn::hiddenWhileNoHistoryIsKept() {
    TTreeViewForm form(m_settings, [](const QString &) {});
    fillSites(form, {5});
    QStatusBar bar;
    // The status bar is declared first, so it outlives the controller that holds a pointer to it.
    HistoryController history(m_folder->filePath(QStringLiteral("history.sqlite")), &bar);
    history.attach(&form);
    QVERIFY(!form.VST()->isColumnHidden(ReportTreeModel::TrendColumn));
    history.setKeepHistory(false);
    QVERIFY(form.VST()->isColumnHidden(ReportTreeModel::TrendColumn));
    QVERIFY(!form.model()
                 ->index(0, ReportTreeModel::TrendColumn)
                 .data(ReportTreeModel::TrendRole)
                 .isValid());
    history.setKeepHistory(true);
    QVERIFY(!form.VST()->isColumnHidden(ReportTreeModel::TrendColumn));
}

// Names alone do not tell these rows apart: a label twice in a site, a site twice in the report,
// and both together.
void TestTrendColumn::everyRowShowsItsOwnChart_data() {
    QTest::addColumn<QStringList>("sites");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("a label repeated in a site")
        << QStringList{QStringLiteral("a.example")}
        << QStringList{QStringLiteral("Today"), QStringLiteral("Today")};
    QTest::newRow("two sites of one name")
        << QStringList{QStringLiteral("a.example"), QStringLiteral("a.example")}
        << QStringList{QStringLiteral("Today")};
    QTest::newRow("a label like a numbered twin")
        << QStringList{QStringLiteral("a.example"), QStringLiteral("a.example")}
        << QStringList{QStringLiteral("Today"), QStringLiteral("Today"),
                       QStringLiteral("Today \u21162")};
}

// Each row of the report keeps a series of its own, whatever its site's and its own name:
// "Show Trend" on it opens a chart of its own counters (5 + 10 * site + row).
void TestTrendColumn::everyRowShowsItsOwnChart() {
    QFETCH(QStringList, sites);
    QFETCH(QStringList, labels);
    constexpr qint64 Now = 1800000000;
    TTreeViewForm form(m_settings, [](const QString &) {});
    for (qsizetype s = 0; s < sites.size(); ++s) {
        const QModelIndex site = form.addSite();
        form.SetNodeData(site, siteRecord(sites[s]));
        // Counters differ in every row: 5, 6, 7 in the first site and 15, 16, 17 in the second, so
        // a chart of the wrong row shows a wrong number.
        for (qsizetype r = 0; r < labels.size(); ++r)
            form.SetNodeData(form.addRow(site),
                             rowRecord(labels[r], QString::number(5 + 10 * s + r)));
    }
    QStatusBar bar;
    // The last argument is the clock. With a fixed time the samples do not depend on when the test
    // runs.
    HistoryController history(m_folder->filePath(QStringLiteral("history.sqlite")), &bar, nullptr,
                              [] { return Now; });
    history.attach(&form);
    history.reportLoaded(QStringLiteral("demo"));
    QVERIFY(history.recorder());
    // The spy has to be there before the event loop runs, or the signal could be missed.
    QSignalSpy recorded(history.recorder(), &HistoryRecorder::recorded);
    QVERIFY(recorded.wait());
    // One record per row, twins included: with two sites of three labels, 6. Rows merged by name
    // would give fewer.
    QCOMPARE(recorded.at(0).at(0).toInt(), int(sites.size() * labels.size()));

    for (int s = 0; s < int(sites.size()); ++s) {
        for (int r = 0; r < int(labels.size()); ++r) {
            // "Show Trend" works on the current row, so the row is made current before the action
            // is triggered.
            form.VST()->setCurrentIndex(form.model()->index(r, 0, form.model()->index(s, 0)));
            form.VST()->findChild<QAction *>(QStringLiteral("ShowTrendAction"))->trigger();
            QVERIFY(history.chartWindow());
            // The last point of the first chart is the newest value of the first counter.
            QCOMPARE(history.chartWindow()->chart(0)->currentLine().back().y(),
                     double(5 + 10 * s + r));
        }
    }
    // Deleted by hand while the controller and the form still exist; both go at the end of the
    // function.
    delete history.chartWindow();
}

VANTIRO_TEST_CLASS(TestTrendColumn)

#include "TestTrendColumn.moc"
