/*
 * Checks the two text forms of a report: CSV bytes from the export and tab-separated text from the
 * tree's Copy. init() fills a form with the sample report and clears the clipboard, which the copy
 * tests read after a key press or a triggered action. formulasStayText swaps the sample for a
 * single row and calls ReportExport directly, to see how texts that a spreadsheet would calculate
 * are written. The expected clipboard is put together from the constants: the headings once, then
 * the lines of each copied site.
 */
#include "SampleReport.h"
#include "TestClass.h"

#include "report/ReportExport.h"
#include "report/ReportTreeModel.h"
#include "report/TTreeViewForm.h"
#include "settings/IniSettings.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <memory>

namespace {
const QString Headings =
    QStringLiteral("Site\tRow\tPage Views\tUnique Visitors\tReturn Visitors\tTotal Visitors\n");
// The site's name is repeated on each of its rows. Its comma and quotes stay bare, as only a tab
// or a line end parts cells here, and 2,534 and 1267 stay as the report wrote them.
const QString FirstSiteLines =
    QStringLiteral("Shop, \"Main\"\tToday\t54\t21\t6\t27\n"
                   "Shop, \"Main\"\tThis Month\t2,534\t961\t306\t1267\n");
const QString SecondSiteLines = QStringLiteral("Café Ünicode\tToday\t8\t7\t1\t8\n");
} // namespace

// The report as data: the CSV the export writes, and the tree's Copy (Ctrl+C, the context menu)
// of the selected sites as tab-separated text.
class TestReportExport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void csvBytes();
    void formulasStayText_data();
    void formulasStayText();
    void copyFromTheTree_data();
    void copyFromTheTree();
    void contextMenuOffersCopy();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // Must outlive m_form, which is built on it; the order of declaration sees to that.
    IniSettings m_settings;
    std::unique_ptr<TTreeViewForm> m_form;
};

void TestReportExport::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings.setIniFile(m_dir->filePath(QStringLiteral("vantiro.ini")));
    m_form = std::make_unique<TTreeViewForm>(m_settings, [](const QString &) {});
    SampleReport::build(*m_form);
    // The clipboard outlives a test, and the empty report's row expects to find it still empty
    // after Ctrl+C.
    QApplication::clipboard()->clear();
}

void TestReportExport::cleanup() {
    m_form.reset();
    m_dir.reset();
}

void TestReportExport::csvBytes() {
    QCOMPARE(ReportExport::csv(*m_form->model()), SampleReport::csv());
}

// The first two columns go into the report, the other two are the lines expected back. An
// apostrophe in front makes a spreadsheet take the cell as text.
void TestReportExport::formulasStayText_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<QByteArray>("csvLine");
    QTest::addColumn<QString>("copiedLine");

    // The name starts with = and gets the apostrophe. Its comma and quotes then make the CSV wrap
    // the field and double each quote, while the copied text keeps them single.
    QTest::newRow("hyperlink formula")
        << "=HYPERLINK(\"http://x.example\",\"click\")"
        << "1"
        << QByteArray("\"'=HYPERLINK(\"\"http://x.example\"\",\"\"click\"\")\",Today,1,1,1,1")
        << "'=HYPERLINK(\"http://x.example\",\"click\")\tToday\t1\t1\t1\t1";
    // A leading plus gets the apostrophe even when the text is a number, in the name and in the
    // counter alike.
    QTest::newRow("plus") << "+1"
                          << "+1" << QByteArray("'+1,Today,'+1,1,1,1")
                          << "'+1\tToday\t'+1\t1\t1\t1";
    QTest::newRow("at") << "@SUM(1)"
                        << "2" << QByteArray("'@SUM(1),Today,2,1,1,1")
                        << "'@SUM(1)\tToday\t2\t1\t1\t1";
    // A leading minus is judged by the whole text: -1+2 is no number and gets the apostrophe, -3
    // is one and stays bare.
    QTest::newRow("minus formula")
        << "-1+2"
        << "-3" << QByteArray("'-1+2,Today,-3,1,1,1") << "'-1+2\tToday\t-3\t1\t1\t1";
    // The CSV keeps the tab behind the apostrophe. In the copied text it would start a new cell,
    // so a blank takes its place.
    QTest::newRow("tab first") << "\tcmd"
                               << "5" << QByteArray("'\tcmd,Today,5,1,1,1")
                               << "' cmd\tToday\t5\t1\t1\t1";
    QTest::newRow("carriage return first")
        << "\rcmd"
        << "5" << QByteArray("\"'\rcmd\",Today,5,1,1,1") << "' cmd\tToday\t5\t1\t1\t1";
    // Group commas do not stop -1,234.5 from being a number; in the CSV the comma only calls for
    // quotes.
    QTest::newRow("negative numbers stay numbers")
        << "plain.example"
        << "-1,234.5" << QByteArray("plain.example,Today,\"-1,234.5\",1,1,1")
        << "plain.example\tToday\t-1,234.5\t1\t1\t1";
    QTest::newRow("equals inside")
        << "a=b"
        << "0" << QByteArray("a=b,Today,0,1,1,1") << "a=b\tToday\t0\t1\t1\t1";
}

void TestReportExport::formulasStayText() {
    QFETCH(QString, name);
    QFETCH(QString, counter);
    QFETCH(QByteArray, csvLine);
    QFETCH(QString, copiedLine);

    m_form->clear();
    const QModelIndex site = m_form->addSite();
    // The site must exist before a row can be added under it; the last value is the level, 0 for a
    // site and 1 for a row.
    m_form->SetNodeData(site, TNodeData{name, {}, {}, {}, {}, 0});
    m_form->SetNodeData(m_form->addRow(site),
                        TNodeData{QStringLiteral("Today"), counter, QStringLiteral("1"),
                                  QStringLiteral("1"), QStringLiteral("1"), 1});

    const QByteArray csv = ReportExport::csv(*m_form->model());
    // Skips the heading line up to its first line end. What is left must be the one row and
    // nothing after it.
    QCOMPARE(csv.mid(csv.indexOf("\r\n") + 2), csvLine + "\r\n");
    QCOMPARE(ReportExport::tabSeparated(*m_form->model(), {0}), Headings + copiedLine + '\n');
}

void TestReportExport::copyFromTheTree_data() {
    // "select" picks a node, "all" presses Ctrl+A, "focus" only gives the tree the keyboard,
    // "empty" empties the tree first.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("site");
    QTest::addColumn<int>("row"); // -1: the site itself
    QTest::addColumn<QString>("clipboard");
    QTest::newRow("site selected") << "select" << 0 << -1 << Headings + FirstSiteLines;
    QTest::newRow("row selected copies its site")
        << "select" << 1 << 0 << Headings + SecondSiteLines;
    QTest::newRow("select all") << "all" << 0 << -1 << Headings + FirstSiteLines + SecondSiteLines;
    // Focus makes the first item current without selecting it, so Copy has to fall back on the
    // current item.
    QTest::newRow("nothing selected: the focused site")
        << "focus" << 0 << -1 << Headings + FirstSiteLines;
    QTest::newRow("empty report") << "empty" << 0 << -1 << QString();
}

void TestReportExport::copyFromTheTree() {
    QFETCH(QString, keys);
    QFETCH(int, site);
    QFETCH(int, row);
    QFETCH(QString, clipboard);
    QTreeView *tree = m_form->VST();
    if (keys == QLatin1String("empty"))
        m_form->clear();
    m_form->show();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    tree->setFocus();
    QModelIndex node = m_form->model()->index(site, 0);
    // In an empty report the index is invalid and is left alone. Otherwise firstChild gives the
    // site's first row, whatever number row holds.
    if (row >= 0 && node.isValid()) {
        m_form->setExpanded(node, true);
        node = m_form->firstChild(node);
    }
    if (keys == QLatin1String("select"))
        tree->setCurrentIndex(node);
    if (keys == QLatin1String("all"))
        QTest::keyClick(tree, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(tree, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), clipboard);
}

void TestReportExport::contextMenuOffersCopy() {
    QTreeView *tree = m_form->VST();
    // Under this policy Qt builds the context menu from the widget's own actions, so checking the
    // list checks the menu.
    QCOMPARE(tree->contextMenuPolicy(), Qt::ActionsContextMenu);
    QStringList items;
    for (const QAction *action : tree->actions())
        items << action->text() + QLatin1Char('|') + action->shortcut().toString();
    QCOMPARE(items, QStringList({"&Copy|Ctrl+C", "Select &All|Ctrl+A", "Show &Trend|"}));
    tree->setCurrentIndex(m_form->model()->index(1, 0));
    // The comparison above has shown that Copy comes first; triggering it needs neither a visible
    // window nor the keyboard.
    tree->actions().constFirst()->trigger();
    QCOMPARE(QApplication::clipboard()->text(), Headings + SecondSiteLines);
}

VANTIRO_TEST_CLASS(TestReportExport)

#include "TestReportExport.moc"
