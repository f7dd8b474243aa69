#include "SampleReport.h"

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
    void copyFromTheTree_data();
    void copyFromTheTree();
    void contextMenuOffersCopy();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    IniSettings m_settings;
    std::unique_ptr<TTreeViewForm> m_form;
};

void TestReportExport::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings.setIniFile(m_dir->filePath(QStringLiteral("vantiro.ini")));
    m_form = std::make_unique<TTreeViewForm>(m_settings, [](const QString &) {});
    SampleReport::build(*m_form);
    QApplication::clipboard()->clear();
}

void TestReportExport::cleanup() {
    m_form.reset();
    m_dir.reset();
}

void TestReportExport::csvBytes() {
    QCOMPARE(ReportExport::csv(*m_form->model()), SampleReport::csv());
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
    QCOMPARE(tree->contextMenuPolicy(), Qt::ActionsContextMenu);
    QStringList items;
    for (const QAction *action : tree->actions())
        items << action->text() + QLatin1Char('|') + action->shortcut().toString();
    QCOMPARE(items, QStringList({"&Copy|Ctrl+C", "Select &All|Ctrl+A", "Show &Trend|"}));
    tree->setCurrentIndex(m_form->model()->index(1, 0));
    tree->actions().constFirst()->trigger();
    QCOMPARE(QApplication::clipboard()->text(), Headings + SecondSiteLines);
}

int runTestReportExport(int argc, char **argv) {
    TestReportExport test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestReportExport.moc"
