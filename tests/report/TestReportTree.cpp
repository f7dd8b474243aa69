// Mouse events go through the window system layer, as a real double click does: press,
// release, press, release, of which the second press arrives as the double click.
#define QTEST_QPA_MOUSE_HANDLING

#include "ReportTests.h"
#include "TestClass.h"

#include "look/TreeLinesStyle.h"
#include "report/ReportItemDelegate.h"
#include "report/ReportTreeModel.h"
#include "report/TTreeViewForm.h"
#include "settings/IniFile.h"
#include "settings/IniFileError.h"
#include "settings/IniSettings.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <memory>

namespace {

// Makes the delegate's style options readable: they are what the cell is drawn with.
class StyleProbe : public ReportItemDelegate {
public:
    // The tree goes to the base class and is also kept here, because optionFor() needs its palette
    // and font.
    explicit StyleProbe(QTreeView *tree)
        : ReportItemDelegate(tree)
        , m_tree(tree) {}

    // Starts from the tree's own palette and font and then lets the delegate change them, so any
    // difference from the tree found in the result comes from initStyleOption().
    QStyleOptionViewItem optionFor(const QModelIndex &index) const {
        QStyleOptionViewItem option;
        option.initFrom(m_tree);
        // initFrom() copies the widget's state but does not set this pointer, so it is set by
        // hand.
        option.widget = m_tree;
        initStyleOption(&option, index);
        return option;
    }

private:
    // Borrowed, never deleted here: the tree has to outlive the probe.
    QTreeView *m_tree;
};

// A level 0 record with a name and four empty counters.
TNodeData site(const QString &name) {
    return TNodeData{name, {}, {}, {}, {}, 0};
}

// A level 1 record whose counters follow from base, so each one differs: row("Today", 10) holds
// "11", "12", "13" and "14".
TNodeData row(const QString &label, int base) {
    return TNodeData{label,
                     QString::number(base + 1),
                     QString::number(base + 2),
                     QString::number(base + 3),
                     QString::number(base + 4),
                     1};
}

} // namespace

// Qt Test calls init() and cleanup() around each test function and around each row of a _data
// table, so every case starts with an empty form and an empty settings folder. Only the
// IniSettings object lives on from case to case.
class TestReportTree : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void modelPassesTheTester();
    void placeholdersAndInitialState();
    void cellTexts_data();
    void cellTexts();
    void columns();
    void headingsHaveAccessibleNames();
    void paintRules();
    void textRunsOnOverEmptyCells_data();
    void textRunsOnOverEmptyCells();
    void treeLines_data();
    void treeLines();
    void expandArrowsGrowWithTheFont();
    void userExpansionIsStored();
    void codeExpansionIsStored();
    void doubleClick();
    void emptyingWritesNothing();
    void refusedWriteByTheUserIsReported();
    void refusedWriteInCodeIsThrown();
    void expandingScrollsChildrenIntoView();

private:
    void buildShop();
    QByteArray storedFlag(const QString &section) const;
    QPoint centreOf(const QModelIndex &index) const;

    // Deletes the folder and the settings file in it when it is reset.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_iniPath;
    // Shared by all cases and pointed at a new file by init(). The refused-write tests change its
    // path while the form already exists and rely on the form using the new one.
    IniSettings m_settings;
    // Messages the form has handed to its callback, oldest first.
    QStringList m_reported;
    // Declared last, so it is destroyed before the settings and the message list it was built
    // with.
    std::unique_ptr<TTreeViewForm> m_form;
};

void TestReportTree::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    // A failure here makes Qt Test skip the test function, so no case runs without its folder.
    QVERIFY(m_dir->isValid());
    m_iniPath = m_dir->filePath("vantiro.ini");
    m_settings.setIniFile(m_iniPath);
    m_reported.clear();
    // The callback keeps a pointer to this object and appends to m_reported; cleanup() drops the
    // form, and the callback with it, after every case.
    m_form = std::make_unique<TTreeViewForm>(
        m_settings, [this](const QString &message) { m_reported << message; });
    // The columns take 150 + 4 * 100 = 550 pixels, so they fit side by side in a width of 600.
    m_form->resize(600, 300);
}

void TestReportTree::cleanup() {
    // The form goes first, while the folder of its settings file still exists.
    m_form.reset();
    m_dir.reset();
}

// Two sites: "Shop" with two rows, "Blog" with one.
void TestReportTree::buildShop() {
    // New nodes carry placeholder texts until SetNodeData() replaces them. The counters become 11
    // to 14 and 21 to 24 for Shop and 31 to 34 for Blog. Both sites are left closed, and tests
    // that need rows on display open them themselves.
    const QModelIndex shop = m_form->addSite();
    m_form->SetNodeData(shop, site("Shop"));
    m_form->SetNodeData(m_form->addRow(shop), row("Today", 10));
    m_form->SetNodeData(m_form->addRow(shop), row("Yesterday", 20));
    const QModelIndex blog = m_form->addSite();
    m_form->SetNodeData(blog, site("Blog"));
    m_form->SetNodeData(m_form->addRow(blog), row("Today", 30));
}

// Reads through a new IniFile, not through m_settings, so the result is what the file holds. The
// default "absent" tells a flag that was never written from a stored "0".
QByteArray TestReportTree::storedFlag(const QString &section) const {
    return IniFile(m_iniPath).readValue(section, "expanded", "absent").toUtf8();
}

// The point is in viewport coordinates and lies in the label part of the line, since visualRect()
// leaves out the indentation. A click there misses the expand arrow. The node must be laid out:
// under a closed site the rectangle is empty.
QPoint TestReportTree::centreOf(const QModelIndex &index) const {
    return m_form->VST()->visualRect(index).center();
}

void TestReportTree::modelPassesTheTester() {
    // The tester listens to the model's signals and checks its consistency on every change,
    // reporting trouble as a test failure. It is attached while the model is still empty so that
    // the first insertion is covered too.
    QAbstractItemModelTester tester(m_form->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    buildShop();
    m_form->setExpanded(m_form->firstSite(), true);
    // The steps from here cover a data change, removal of a row, removal of a site, insertion
    // after a removal, and emptying followed by a refill.
    m_form->SetNodeData(m_form->firstChild(m_form->firstSite()), row("Changed", 50));
    m_form->removeNodesFrom(m_form->nextSibling(m_form->firstChild(m_form->firstSite())));
    m_form->removeNodesFrom(m_form->nextSibling(m_form->firstSite()));
    const QModelIndex added = m_form->addSite();
    m_form->addRow(added);
    m_form->clear();
    buildShop();
    // Only sites count at the top level. Anything left over from before clear() would make this
    // more than 2.
    QCOMPARE(m_form->model()->rowCount(), 2);
}

void TestReportTree::placeholdersAndInitialState() {
    const QModelIndex shop = m_form->addSite();
    // The parentheses around the record are needed: the preprocessor would otherwise take the
    // commas inside the braces as separators of macro arguments.
    QCOMPARE(m_form->nodeData(shop), (TNodeData{"Site Name", {}, {}, {}, {}, 0}));
    QVERIFY(!m_form->isExpanded(shop));
    QVERIFY(!m_form->model()->hasChildren(shop));
    // Without rows the site cannot be expanded.
    m_form->setExpanded(shop, true);
    QVERIFY(!m_form->isExpanded(shop));

    // The first row makes the site expandable but does not open it; the earlier refused request is
    // not remembered.
    const QModelIndex first = m_form->addRow(shop);
    QCOMPARE(m_form->nodeData(first), (TNodeData{"Data", "Value", "Value", "Value", "Value", 1}));
    QVERIFY(m_form->model()->hasChildren(shop));
    QVERIFY(!m_form->isExpanded(shop));
    QVERIFY(!m_form->model()->hasChildren(first));
    // The section name is "Site." plus the site's name. The refused setExpanded() must not have
    // stored a flag under the placeholder name.
    QCOMPARE(storedFlag("Site.Site Name"), QByteArray("absent"));
}

void TestReportTree::cellTexts_data() {
    QTest::addColumn<TNodeData>("record");
    QTest::addColumn<QStringList>("cells");

    QTest::newRow("site") << TNodeData{"Shop", {}, {}, {}, {}, 0}
                          << QStringList{"Shop", "", "", "", ""};
    // Counters in a level 0 record are kept in the record but never displayed.
    QTest::newRow("site with counters in its record")
        << TNodeData{"Shop", "1", "2", "3", "4", 0} << QStringList{"Shop", "", "", "", ""};
    QTest::newRow("row") << TNodeData{"Today", "1,234", "56", "", "0x7", 1}
                         << QStringList{"Today", "1,234", "56", "", "0x7"};
    // Level 2 is put on a top-level node here, and the counters still show: the record's Level is
    // what counts, not the node's place in the tree.
    QTest::newRow("level decides, not depth")
        << TNodeData{"Odd", "1", "2", "3", "4", 2} << QStringList{"Odd", "1", "2", "3", "4"};
}

void TestReportTree::cellTexts() {
    QFETCH(TNodeData, record);
    QFETCH(QStringList, cells);

    const QModelIndex node = m_form->addSite();
    m_form->SetNodeData(node, record);
    // The record comes back whole, including counters that the cells do not show.
    QCOMPARE(m_form->nodeData(node), record);
    QStringList shown;
    for (int column = 0; column < ReportTreeModel::ColumnCount; ++column)
        shown << node.siblingAtColumn(column).data().toString();
    QCOMPARE(shown, cells);
    // Valid columns are 0 to 4; one step outside on either side gives an empty text.
    QCOMPARE(ReportTreeModel::cellText(record, -1), QString());
    QCOMPARE(ReportTreeModel::cellText(record, 5), QString());
}

void TestReportTree::columns() {
    QTreeView *tree = m_form->VST();
    QHeaderView *header = tree->header();
    QStringList headings;
    QList<int> widths;
    for (int column = 0; column < ReportTreeModel::ColumnCount; ++column) {
        headings << m_form->model()->headerData(column, Qt::Horizontal).toString();
        widths << header->sectionSize(column);
        // With fixed sections the user cannot drag the widths, so the widths compared below are
        // constant.
        QCOMPARE(header->sectionResizeMode(column), QHeaderView::Fixed);
    }
    QCOMPARE(headings, QStringList({"", "Page Views", "Unique Visitors", "Return Visitors",
                                    "Total Visitors"}));
    QCOMPARE(widths, QList<int>({150, 100, 100, 100, 100}));
    QVERIFY(!tree->isHeaderHidden());
    QVERIFY(!header->sectionsMovable());
    QVERIFY(header->sectionsClickable()); // a click on a heading orders the sites
    QVERIFY(!header->stretchLastSection());
    QCOMPARE(tree->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(tree->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(tree->dragDropMode(), QAbstractItemView::NoDragDrop);

    buildShop();
    const QModelIndex today = m_form->firstChild(m_form->firstSite());
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    QCOMPARE(today.siblingAtColumn(0).data(Qt::TextAlignmentRole).toInt(), int(left));
    // The label column is light grey and the counters are white. textRunsOnOverEmptyCells() looks
    // for these same two colours in the painted cells.
    QCOMPARE(today.siblingAtColumn(0).data(Qt::BackgroundRole).value<QColor>(), QColor(0xF8F8F8));
    for (int column = 1; column < ReportTreeModel::ColumnCount; ++column) {
        QCOMPARE(today.siblingAtColumn(column).data(Qt::TextAlignmentRole).toInt(), int(right));
        QCOMPARE(today.siblingAtColumn(column).data(Qt::BackgroundRole).value<QColor>(),
                 QColor(Qt::white));
    }
}

// A screen reader reads the headings' full names.
void TestReportTree::headingsHaveAccessibleNames() {
    const QAbstractItemModel *model = m_form->VST()->model();
    // The visible heading of column 0 is empty, so its accessible name has to be a text of its
    // own. Column 2 stands for the headings whose visible text serves as both.
    QCOMPARE(model->headerData(0, Qt::Horizontal, Qt::AccessibleTextRole).toString(),
             QStringLiteral("Site"));
    QCOMPARE(model->headerData(2, Qt::Horizontal, Qt::AccessibleTextRole).toString(),
             QStringLiteral("Unique Visitors"));
}

void TestReportTree::paintRules() {
    buildShop();
    QTreeView *tree = m_form->VST();
    StyleProbe probe(tree);
    // Taken from the tree and not fixed as black, so the comparisons hold under any palette whose
    // text is not navy.
    const QColor plain = tree->palette().color(QPalette::Text);
    const QColor navy(0, 0, 128);

    const QModelIndex shop = m_form->firstSite();
    const QModelIndex today = m_form->firstChild(shop);
    const QModelIndex yesterday = m_form->nextSibling(today);

    QStyleOptionViewItem option = probe.optionFor(shop);
    QVERIFY(option.font.bold());
    QCOMPARE(option.palette.color(QPalette::Text), plain);

    option = probe.optionFor(today);
    QVERIFY(!option.font.bold());
    QCOMPARE(option.palette.color(QPalette::Text), navy);
    for (int column = 1; column < ReportTreeModel::ColumnCount; ++column) {
        option = probe.optionFor(today.siblingAtColumn(column));
        QVERIFY(!option.font.bold());
        QCOMPARE(option.palette.color(QPalette::Text), plain);
    }

    // The focused row's label keeps the tree's colour; the other rows stay navy.
    tree->setCurrentIndex(today.siblingAtColumn(2));
    // The current cell is in column 2 while the label asked about is in column 0: the rule goes by
    // the row, not by the cell.
    QCOMPARE(probe.optionFor(today).palette.color(QPalette::Text), plain);
    QCOMPARE(probe.optionFor(yesterday).palette.color(QPalette::Text), navy);
    tree->setCurrentIndex(yesterday);
    QCOMPARE(probe.optionFor(today).palette.color(QPalette::Text), navy);
}

void TestReportTree::textRunsOnOverEmptyCells_data() {
    QTest::addColumn<TNodeData>("record");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("ink");

    // What column `column` of the node's line shows: "navy" (a row's label), "dark" (a site's
    // name or a counter) or "none".
    const QString wide = QString(80, u'W');
    // These 29 digits outgrow a 100 pixel column at about 3.5 pixels each. The 80 letters of the
    // wide label pass all 550 pixels of columns at about 7 pixels each.
    const QString longCounter = QStringLiteral("12345678901234567890123456789");
    QTest::newRow("site name over the first counter")
        << TNodeData{wide, {}, {}, {}, {}, 0} << 1 << "dark";
    QTest::newRow("site name on to the last counter")
        << TNodeData{wide, {}, {}, {}, {}, 0} << 4 << "dark";
    QTest::newRow("row label over empty counters")
        << TNodeData{wide, {}, {}, {}, {}, 1} << 1 << "navy";
    QTest::newRow("row label on to the last counter")
        << TNodeData{wide, {}, {}, {}, {}, 1} << 4 << "navy";
    // The three cases with "7" share one record: the label fills column 1, the counter stops it in
    // column 2, and column 3 stays empty although the label would be long enough to reach it.
    QTest::newRow("row label up to a counter")
        << TNodeData{wide, {}, "7", {}, {}, 1} << 1 << "navy";
    QTest::newRow("the counter keeps its cell")
        << TNodeData{wide, {}, "7", {}, {}, 1} << 2 << "dark";
    QTest::newRow("nothing runs on past a counter")
        << TNodeData{wide, {}, "7", {}, {}, 1} << 3 << "none";
    // The label is empty here, so ink in column 2 can only come from the counter in column 1.
    QTest::newRow("long counter over the next counter")
        << TNodeData{{}, longCounter, {}, {}, {}, 1} << 2 << "dark";
    QTest::newRow("short label stays in its cell")
        << TNodeData{"Today", {}, {}, {}, {}, 1} << 1 << "none";
    QTest::newRow("short site name stays in its cell")
        << TNodeData{"B", {}, {}, {}, {}, 0} << 1 << "none";
}

void TestReportTree::textRunsOnOverEmptyCells() {
    QFETCH(TNodeData, record);
    QFETCH(int, column);
    QFETCH(QString, ink);

    // The record is a site's with a row of its own below it, or a row below the site "Shop".
    const QModelIndex siteNode = m_form->addSite();
    const QModelIndex rowNode = m_form->addRow(siteNode);
    // The node that is not under test gets a short filler record.
    m_form->SetNodeData(siteNode, record.Level == 0 ? record : site("Shop"));
    m_form->SetNodeData(rowNode, record.Level == 0 ? row("Today", 0) : record);
    // Must come after addRow(), as a site without rows does not open. An open site is also needed
    // for the row's line to be painted at all.
    m_form->setExpanded(siteNode, true);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QTreeView *tree = m_form->VST();
    // A selected or current row is painted differently: paintRules() shows that a focused label
    // loses its navy, which would turn "navy" into "dark" below.
    tree->selectionModel()->clear();
    tree->setCurrentIndex({});
    tree->viewport()->repaint();

    const QModelIndex node = record.Level == 0 ? siteNode : rowNode;
    // The header and line positions are used directly as pixel coordinates of the image, which
    // holds at a device pixel ratio of 1.
    const QImage image = tree->viewport()->grab().toImage();
    const QRect line = tree->visualRect(node);
    // The line gives only the vertical range; the horizontal one comes from the header, because
    // the cell under test may be any column.
    const int start = tree->header()->sectionViewportPosition(column);
    const int end = start + tree->header()->sectionSize(column);
    bool navy = false;
    bool dark = false;
    bool ownBackground = false;
    const QColor background = column == 0 ? QColor(0xF8F8F8) : QColor(Qt::white);
    // A margin is left out so that cell edges do not count. With the header starting at 0, column
    // 1 spans 150 to 249 and is scanned from 152 to 247.
    for (int x = start + 2; x < end - 2; ++x) {
        for (int y = line.top() + 1; y < line.bottom(); ++y) {
            const QColor pixel(image.pixel(x, y));
            // Navy (0, 0, 128) has blue 128 above red and green, while black and greys have no
            // difference. The limit of 60 also accepts edge pixels blended about half and half
            // with white.
            navy = navy || (pixel.blue() - pixel.red() > 60 && pixel.blue() - pixel.green() > 60);
            // Navy counts as dark as well, with a grey value of 20. The backgrounds, 248 and 255,
            // stay clear of the limit.
            dark = dark || qGray(pixel.rgb()) < 160;
            ownBackground = ownBackground || pixel == background;
        }
    }
    // Navy is asked first because navy text sets both flags.
    const QString seen = navy ? "navy" : dark ? "dark" : "none";
    QCOMPARE(seen, ink);
    // Text that runs on is drawn over the cell's own background.
    QVERIFY(ownBackground);
}

void TestReportTree::treeLines_data() {
    QTest::addColumn<QColor>("base");
    QTest::addColumn<QColor>("text");

    QTest::newRow("light palette") << QColor(Qt::white) << QColor(Qt::black);
    // With a base of 30 the line colour needs a grey value of at least 90 to pass the last check;
    // with the white base it may be at most 195.
    QTest::newRow("dark palette") << QColor(30, 30, 30) << QColor(230, 230, 230);
}

void TestReportTree::treeLines() {
    QFETCH(QColor, base);
    QFETCH(QColor, text);

    QTreeView *tree = m_form->VST();
    // A copy with two roles replaced, so the tree keeps its other colours. It has to be set before
    // the line colour is read from the tree's palette below.
    QPalette palette = tree->palette();
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Text, text);
    tree->setPalette(palette);
    buildShop();
    const QModelIndex shop = m_form->firstSite();
    m_form->setExpanded(shop, true);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    tree->selectionModel()->clear();
    tree->setCurrentIndex({});
    tree->viewport()->repaint();

    // Beside the first row of Shop: the line from Shop down to Blog at the root level, and the
    // row's own connection to Shop's line one level in. Neither has a button to draw.
    const QImage image = tree->viewport()->grab().toImage();
    // Computed from the palette the tree was painted with, which allows an exact pixel comparison.
    const QColor lineColour = TreeLinesStyle::lineColour(tree->palette());
    const QRect rowLine = tree->visualRect(m_form->firstChild(shop));
    const int indentation = tree->indentation();
    const int left = tree->header()->sectionViewportPosition(0);
    // Counts the line-coloured pixels in a strip one indentation wide and as high as the row. With
    // an indentation of 20 and left at 0, the two calls below look at x from 0 to 19 and from 20
    // to 39.
    auto dotsIn = [&](int fromX) {
        int dots = 0;
        for (int x = fromX; x < fromX + indentation; ++x)
            for (int y = rowLine.top(); y <= rowLine.bottom(); ++y)
                dots += QColor(image.pixel(x, y)) == lineColour ? 1 : 0;
        return dots;
    };
    // The limits ask only that lines are present in each strip and do not fix the pattern of the
    // dots.
    QVERIFY(dotsIn(left) > 2);
    QVERIFY(dotsIn(left + indentation) > 4);
    // The lines stand out from the background on either palette.
    QVERIFY(qAbs(qGray(lineColour.rgb()) - qGray(base.rgb())) >= 60);
}

void TestReportTree::expandArrowsGrowWithTheFont() {
    // The arrow of a closed site and of an open one, at the designed 8 points and at 16: what
    // the branch cell shows besides the background and the dotted lines.
    buildShop();
    QTreeView *tree = m_form->VST();
    QPalette palette = tree->palette();
    // Plain white makes the background test in arrowExtent() exact.
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    tree->setPalette(palette);
    const QModelIndex shop = m_form->firstSite();
    const QModelIndex blog = m_form->nextSibling(shop);
    // Shop is opened and Blog stays closed, so the two nodes measured below show one arrow of each
    // kind.
    m_form->setExpanded(shop, true);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    tree->selectionModel()->clear();
    tree->setCurrentIndex({});

    // Sets the font on the form, from where it reaches the tree, then returns the size of the box
    // around all pixels that are neither background nor line. The font stays changed, so every
    // call sets its own size.
    auto arrowExtent = [&](const QModelIndex &node, int points) {
        QFont font = m_form->font();
        font.setPointSize(points);
        m_form->setFont(font);
        tree->viewport()->repaint();
        const QImage image = tree->viewport()->grab().toImage();
        const QColor lines = TreeLinesStyle::lineColour(tree->palette());
        // Read after the repaint, since the height and position of the line change with the font.
        const QRect row = tree->visualRect(node);
        const int left = tree->header()->sectionViewportPosition(0);
        // Starts as a null rectangle and grows with each pixel: (5, 7) and (9, 12) give 5 x 6. If
        // no arrow is painted the size stays 0 x 0 and fails the minimum of 3.
        QRect dark;
        for (int x = left; x < left + tree->indentation(); ++x)
            for (int y = row.top(); y <= row.bottom(); ++y)
                if (const QColor pixel(image.pixel(x, y));
                    pixel != QColor(Qt::white) && pixel != lines)
                    dark |= QRect(x, y, 1, 1);
        return dark.size();
    };
    for (const QModelIndex &node : {shop, blog}) {
        const QSize small = arrowExtent(node, 8);
        const QSize large = arrowExtent(node, 16);
        QVERIFY2(small.width() >= 3 && small.height() >= 3,
                 qPrintable(QStringLiteral("%1 x %2").arg(small.width()).arg(small.height())));
        // Doubling the font must enlarge the arrow by at least half, in whole pixels: a width of 5
        // at 8 points asks for 15 / 2 = 7 at 16.
        QVERIFY2(large.width() >= small.width() * 3 / 2 && large.height() >= small.height() * 3 / 2,
                 qPrintable(QStringLiteral("%1 x %2 at 8 pt, %3 x %4 at 16 pt")
                                .arg(small.width())
                                .arg(small.height())
                                .arg(large.width())
                                .arg(large.height())));
    }
}

void TestReportTree::userExpansionIsStored() {
    buildShop();
    QTreeView *tree = m_form->VST();
    const QModelIndex shop = m_form->firstSite();
    // Calls the view directly, as a user's action would, and bypasses the form's setExpanded().
    // The flag must be stored all the same.
    tree->expand(shop);
    QCOMPARE(storedFlag("Site.Shop"), QByteArray("1"));
    tree->collapse(shop);
    // Closing stores "0" and does not remove the entry.
    QCOMPARE(storedFlag("Site.Shop"), QByteArray("0"));
    QCOMPARE(storedFlag("Site.Blog"), QByteArray("absent"));
    QVERIFY(m_reported.isEmpty());
}

void TestReportTree::codeExpansionIsStored() {
    buildShop();
    const QModelIndex blog = m_form->nextSibling(m_form->firstSite());
    m_form->setExpanded(blog, true);
    QVERIFY(m_form->isExpanded(blog));
    QCOMPARE(storedFlag("Site.Blog"), QByteArray("1"));
    m_form->toggle(blog);
    QVERIFY(!m_form->isExpanded(blog));
    QCOMPARE(storedFlag("Site.Blog"), QByteArray("0"));
}

void TestReportTree::doubleClick() {
    buildShop();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QTreeView *tree = m_form->VST();
    const QModelIndex shop = m_form->firstSite();

    // Each double click has to switch the site exactly once; a second switch for the same click
    // would leave it as it was.
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, centreOf(shop));
    QVERIFY(m_form->isExpanded(shop));
    QCOMPARE(storedFlag("Site.Shop"), QByteArray("1"));

    // Comparing the whole file catches a change in any section, not just in Shop's.
    const QByteArray before = fileBytes(m_iniPath);
    const QModelIndex today = m_form->firstChild(shop);
    // Works only because Shop is open by now, so the row has a rectangle to click on.
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, centreOf(today));
    QVERIFY(m_form->isExpanded(shop));
    QVERIFY(!m_form->isExpanded(today));
    QCOMPARE(fileBytes(m_iniPath), before);

    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, centreOf(shop));
    QVERIFY(!m_form->isExpanded(shop));
    QCOMPARE(storedFlag("Site.Shop"), QByteArray("0"));
}

void TestReportTree::emptyingWritesNothing() {
    buildShop();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QTreeView *tree = m_form->VST();
    // Both sites are opened and a row is made current, so that emptying has expansion, flags and a
    // current index to deal with.
    m_form->setExpanded(m_form->firstSite(), true);
    m_form->setExpanded(m_form->nextSibling(m_form->firstSite()), true);
    tree->setCurrentIndex(m_form->firstChild(m_form->firstSite()));
    const QByteArray before = fileBytes(m_iniPath);
    // Two empty results would compare as equal and prove nothing.
    QVERIFY(!before.isEmpty());

    // If emptying were treated as the user closing the sites, the stored "1" flags would turn into
    // "0".
    m_form->clear();
    QCOMPARE(fileBytes(m_iniPath), before);
    QCOMPARE(m_form->model()->rowCount(), 0);
    QVERIFY(!tree->currentIndex().isValid());
    QVERIFY(!tree->selectionModel()->hasSelection());
    QCOMPARE(tree->verticalScrollBar()->value(), 0);
    QCOMPARE(tree->horizontalScrollBar()->value(), 0);
}

void TestReportTree::refusedWriteByTheUserIsReported() {
    // The settings file's folder is a plain file: no write can succeed, for root neither.
    QFile blocker(m_dir->filePath("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = m_dir->filePath("blocker/vantiro.ini");
    // The form already exists and has to follow the change of path.
    m_settings.setIniFile(path);

    buildShop();
    // A failure on this route arrives as a message through the callback, not as an exception. The
    // site opens even though its flag could not be stored.
    m_form->VST()->expand(m_form->firstSite());
    QVERIFY(m_form->isExpanded(m_form->firstSite()));
    // Exactly one message is expected, naming the full path.
    QCOMPARE(m_reported, QStringList({"Unable to write to " + path}));
}

void TestReportTree::refusedWriteInCodeIsThrown() {
    QFile blocker(m_dir->filePath("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    m_settings.setIniFile(m_dir->filePath("blocker/vantiro.ini"));

    buildShop();
    // The same failure as in the test above, but through the form's own setExpanded(): the caller
    // gets the exception and the callback stays silent.
    QVERIFY_THROWS_EXCEPTION(IniFileError, m_form->setExpanded(m_form->firstSite(), true));
    QVERIFY(m_reported.isEmpty());
}

void TestReportTree::expandingScrollsChildrenIntoView() {
    // Forty closed sites are meant to need more height than the 300 pixel form offers; the check
    // on the target's next sibling below confirms it.
    for (int i = 0; i < 40; ++i) {
        const QModelIndex node = m_form->addSite();
        m_form->SetNodeData(node, site(QStringLiteral("Site %1").arg(i)));
        for (int r = 0; r < 5; ++r)
            m_form->SetNodeData(m_form->addRow(node), row(QStringLiteral("Row %1").arg(r), r));
    }
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QTreeView *tree = m_form->VST();

    // The last site line that is fully visible: its rows are below the bottom edge.
    const QRect viewport = tree->viewport()->rect();
    QModelIndex target;
    for (QModelIndex node = m_form->firstSite(); node.isValid(); node = m_form->nextSibling(node)) {
        // Sites are visited from top to bottom, so the last match wins. With lines of 20 pixels
        // and a viewport of 270, sites 0 to 12 fit whole, site 13 is cut off, and the target is
        // site 12.
        if (viewport.contains(tree->visualRect(node)))
            target = node;
    }
    QVERIFY(target.isValid());
    // A further site must follow; otherwise the list would have ended inside the viewport and the
    // rows might have fitted without scrolling.
    QVERIFY(m_form->nextSibling(target).isValid());
    tree->expand(target);
    // Row 4 is the last of the five, so if it is in view the view has scrolled far enough.
    const QModelIndex lastRow = m_form->model()->index(4, 0, target);
    // Retries while events are processed, so the scrolling may happen after expand() has returned.
    QTRY_VERIFY(viewport.contains(tree->visualRect(lastRow)));
    // Scrolling must not push the opened site itself off the top edge.
    QVERIFY(viewport.contains(tree->visualRect(target)));
}

VANTIRO_TEST_CLASS(TestReportTree)

#include "TestReportTree.moc"
