/*
 * Builds a report form with one site and one row below it, then compares the accessible names and
 * descriptions of their cells with expected English texts. Two table-driven tests ask the model's
 * indexes directly through the accessibility roles. The last test shows the form and asks the
 * view's accessible table instead, so it also covers the way from the model through Qt. The
 * expected digits depend on the default locale, which is set before each run and put back after
 * it.
 */
#include "TestClass.h"

#include "report/ReportTreeModel.h"
#include "report/RowTrend.h"
#include "report/TTreeViewForm.h"
#include "settings/IniSettings.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <optional>

// What a screen reader reads of the report tree: every cell's name, the row as one line in its
// first cell's description, the tree's own name, as Qt's accessibility layer hands them on.
class TestAccessibleTexts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void rowReadsAsSentence_data();
    void rowReadsAsSentence();
    void siteNamesItsTrend_data();
    void siteNamesItsTrend();
    void everyCellOfTheViewHasAName();
};

namespace {

// A form with one site and one row, for as long as a test needs it. Members are destroyed in
// reverse order, so the form goes before the settings it was built with, and the temporary folder
// goes last. The two indexes are plain ones that Qt does not update: a test that adds or removes
// nodes should not go on using them.
struct Tree {
    QTemporaryDir dir;
    IniSettings settings;
    std::unique_ptr<TTreeViewForm> form;
    QModelIndex site;
    QModelIndex row;

    Tree(const QString &siteName, const TNodeData &rowData, std::optional<RowTrend> trend) {
        // Settings go to a file in the temporary folder, and this is set before the form is built
        // on them.
        settings.setIniFile(dir.filePath(QStringLiteral("vantiro.ini")));
        form = std::make_unique<TTreeViewForm>(settings, TTreeViewForm::ErrorReport());
        site = form->addSite();
        // The site gets a name and no values, which is why its value columns are expected to read
        // "no value".
        form->SetNodeData(site, TNodeData{siteName, {}, {}, {}, {}, 0});
        row = form->addRow(site);
        form->SetNodeData(row, rowData);
        // The table holds this single trend, and the tests expect it at the row as well as at the
        // site. Without a trend no table is set at all, which is the "no trend" case.
        if (trend)
            form->model()->setTrends(std::make_shared<TrendTable>(TrendTable{{*trend}}));
    }
};

// The two values are the same for every trend, while the change is free. A change of 152 beside
// the values 1 and 2 must read "up 152", so the text has to come from the change and not from the
// values.
RowTrend changeOf(std::optional<qint64> change) {
    return RowTrend{{1.0, 2.0}, change};
}

// Gathers the names in column order, the trend's last. A cell without a name gives an empty string
// rather than being left out, so it shows up in the comparison at its own place.
QStringList accessibleNames(const QModelIndex &node) {
    QStringList names;
    for (int column = 0; column < ReportTreeModel::ViewColumnCount; ++column)
        names << node.siblingAtColumn(column).data(Qt::AccessibleTextRole).toString();
    return names;
}

} // namespace

// Qt Test runs this before every data row, not just once for each test function. The expected
// "1,234" needs a locale that groups digits with commas, whatever the machine's own is.
void TestAccessibleTexts::init() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// Runs after a failed check too, so a row's German locale does not reach the tests that follow.
void TestAccessibleTexts::cleanup() {
    QLocale::setDefault(QLocale::system());
}

// A sentence is the site's name and the row's six names, joined with ", ". A name that itself has
// a comma, such as "Return Visitors, no value", goes in unchanged.
void TestAccessibleTexts::rowReadsAsSentence_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<TNodeData>("row");
    QTest::addColumn<std::optional<RowTrend>>("trend");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("sentence");

    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const TNodeData today{"Today", "1234", "456", "12", "468", 1};
    QTest::newRow("rise") << english << today << std::optional(changeOf(152))
                          << QStringList{"Today",
                                         "Page Views 1,234",
                                         "Unique Visitors 456",
                                         "Return Visitors 12",
                                         "Total Visitors 468",
                                         "up 152 since yesterday"}
                          << "www.example.com, Today, Page Views 1,234, Unique Visitors 456, "
                             "Return Visitors 12, Total Visitors 468, up 152 since yesterday";
    // Only the digit grouping follows the locale; the words stay English. Text that is no number
    // is kept as it is, an empty value reads "no value" while "0" counts as one, and -2500 loses
    // its sign to the word "down".
    QTest::newRow("fall, in German digits")
        << QLocale(QLocale::German, QLocale::Germany)
        << TNodeData{"Yesterday", "1234567", "n/a", "", "0", 1} << std::optional(changeOf(-2500))
        << QStringList{"Yesterday",           "Page Views 1.234.567",
                       "Unique Visitors n/a", "Return Visitors, no value",
                       "Total Visitors 0",    "down 2.500 since yesterday"}
        << "www.example.com, Yesterday, Page Views 1.234.567, Unique Visitors n/a, Return "
           "Visitors, no value, Total Visitors 0, down 2.500 since yesterday";
    QTest::newRow("unchanged") << english << today << std::optional(changeOf(0))
                               << QStringList{"Today",
                                              "Page Views 1,234",
                                              "Unique Visitors 456",
                                              "Return Visitors 12",
                                              "Total Visitors 468",
                                              "unchanged since yesterday"}
                               << "www.example.com, Today, Page Views 1,234, Unique Visitors 456, "
                                  "Return Visitors 12, Total Visitors 468, unchanged since "
                                  "yesterday";
    // A trend without a change differs from having no trend: this row has a trend entry and says
    // that yesterday's value is not there yet.
    QTest::newRow("no value yesterday")
        << english << today << std::optional(changeOf(std::nullopt))
        << QStringList{"Today",
                       "Page Views 1,234",
                       "Unique Visitors 456",
                       "Return Visitors 12",
                       "Total Visitors 468",
                       "no value from yesterday yet"}
        << "www.example.com, Today, Page Views 1,234, Unique Visitors 456, Return Visitors 12, "
           "Total Visitors 468, no value from yesterday yet";
    // Texts with "%1" in them are no placeholders; a label of blanks is no name.
    QTest::newRow("no history, odd texts")
        << english << TNodeData{"  ", "%2", "%1", "3", "4", 1} << std::optional<RowTrend>()
        << QStringList{"no label",          "Page Views %2",    "Unique Visitors %1",
                       "Return Visitors 3", "Total Visitors 4", "no trend"}
        << "www.example.com, no label, Page Views %2, Unique Visitors %1, Return Visitors 3, "
           "Total Visitors 4, no trend";
}

void TestAccessibleTexts::rowReadsAsSentence() {
    QFETCH(QLocale, locale);
    QFETCH(TNodeData, row);
    QFETCH(std::optional<RowTrend>, trend);
    QFETCH(QStringList, names);
    QFETCH(QString, sentence);
    // Set before the tree is made, so the row's locale holds both while the nodes are filled and
    // while they are read.
    QLocale::setDefault(locale);
    Tree tree(QStringLiteral("www.example.com"), row, trend);

    QCOMPARE(accessibleNames(tree.row), names);
    QCOMPARE(tree.row.data(Qt::AccessibleDescriptionRole).toString(), sentence);
    // Only the first cell describes the row.
    QVERIFY(!tree.row.siblingAtColumn(1).data(Qt::AccessibleDescriptionRole).isValid());
}

// A site's description has only its name and its trend, without the value columns. The long name
// has 203 characters and is cut to 3 + 96 + 1 = 100, the ellipsis included; the cut form appears
// in the name and the description alike.
void TestAccessibleTexts::siteNamesItsTrend_data() {
    QTest::addColumn<QString>("siteName");
    QTest::addColumn<std::optional<RowTrend>>("trend");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("sentence");

    QTest::newRow("rise") << "www.example.com" << std::optional(changeOf(7))
                          << QStringList{"www.example.com",           "Page Views, no value",
                                         "Unique Visitors, no value", "Return Visitors, no value",
                                         "Total Visitors, no value",  "up 7 since yesterday"}
                          << "Site www.example.com, up 7 since yesterday";
    // A name for one line: line breaks as blanks, at most 100 characters.
    QTest::newRow("long name with a line break")
        << "a\nb" + QString(200, u'x') << std::optional<RowTrend>()
        << QStringList{"a b" + QString(96, u'x') + u'\u2026',
                       "Page Views, no value",
                       "Unique Visitors, no value",
                       "Return Visitors, no value",
                       "Total Visitors, no value",
                       "no trend"}
        << "Site a b" + QString(96, u'x') + u'\u2026' + ", no trend";
}

void TestAccessibleTexts::siteNamesItsTrend() {
    QFETCH(QString, siteName);
    QFETCH(std::optional<RowTrend>, trend);
    QFETCH(QStringList, names);
    QFETCH(QString, sentence);
    // The row below has values of its own, so "no value" at the site also shows that a site does
    // not take over its row's numbers.
    Tree tree(siteName, TNodeData{"Today", "1", "2", "3", "4", 1}, trend);

    QCOMPARE(accessibleNames(tree.site), names);
    QCOMPARE(tree.site.data(Qt::AccessibleDescriptionRole).toString(), sentence);
}

void TestAccessibleTexts::everyCellOfTheViewHasAName() {
    Tree tree(QStringLiteral("www.example.com"), TNodeData{"Today", "1234", "456", "12", "468", 1},
              changeOf(152));
    // The accessible table counts the rows on view: the site and, once it is expanded, the row
    // below it, which makes the 2 expected further down.
    tree.form->setExpanded(tree.site, true);
    tree.form->resize(700, 300);
    tree.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(tree.form.get()));

    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(tree.form->VST());
    QVERIFY(view);
    QCOMPARE(view->text(QAccessible::Name), QStringLiteral("General Summary"));
    QAccessibleTableInterface *table = view->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->columnCount(), ReportTreeModel::ViewColumnCount);
    QStringList rowNames;
    // Columns are the outer loop so that, after both rows of a column are checked, the name from
    // row 1 is added once. rowNames thus ends with the trend column.
    for (int column = 0; column < table->columnCount(); ++column) {
        for (int row = 0; row < table->rowCount(); ++row) {
            QAccessibleInterface *cell = table->cellAt(row, column);
            QVERIFY(cell);
            QVERIFY2(!cell->text(QAccessible::Name).isEmpty(),
                     qPrintable(QStringLiteral("cell %1, %2").arg(row).arg(column)));
        }
        rowNames << table->cellAt(1, column)->text(QAccessible::Name);
    }
    QCOMPARE(rowNames.last(), QStringLiteral("up 152 since yesterday"));
    // The same sentence as in the "rise" case above, this time as it arrives through Qt's
    // accessible cell.
    QCOMPARE(table->cellAt(1, 0)->text(QAccessible::Description),
             QStringLiteral("www.example.com, Today, Page Views 1,234, Unique Visitors 456, "
                            "Return Visitors 12, Total Visitors 468, up 152 since yesterday"));
}

VANTIRO_TEST_CLASS(TestAccessibleTexts)

#include "TestAccessibleTexts.moc"
