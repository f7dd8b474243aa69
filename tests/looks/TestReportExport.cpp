/*
 * Checks the two ways a report leaves the program: as tab-separated text on the clipboard and as a
 * CSV file. buildReport() fills a form with two sites, and the constants after it hold the exact
 * text that report must give, so they have to be changed together. The tests of the CSV bytes and
 * of copying use the small form init() builds for each run. The export tests create a whole main
 * window through MainFormFixture, put the save dialog's answer in place beforehand and then look
 * at the recorded boxes and the folder.
 */
#include "LooksTests.h"

#include "MainFormFixture.h"
#include "UnwritablePath.h"
#include "report/ReportExport.h"
#include "report/ReportTreeModel.h"
#include "report/TTreeViewForm.h"
#include "settings/IniSettings.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <memory>

namespace {
// Sites whose names need the CSV's quoting, and one with letters beyond ASCII.
void buildReport(TTreeViewForm &form) {
    // A site is added empty and filled afterwards. It carries only a name, with 0 as the last
    // value; its rows carry counters and a 1.
    const QModelIndex first = form.addSite();
    form.SetNodeData(first, TNodeData{QStringLiteral("Shop, \"Main\""), {}, {}, {}, {}, 0});
    form.SetNodeData(form.addRow(first),
                     TNodeData{QStringLiteral("Today"), "54", "21", "6", "27", 1});
    // "2,534" holds a comma, so the CSV must quote it while the bare 1267 beside it stays
    // unquoted.
    form.SetNodeData(form.addRow(first),
                     TNodeData{QStringLiteral("This Month"), "2,534", "961", "306", "1267", 1});
    const QModelIndex second = form.addSite();
    form.SetNodeData(second, TNodeData{QStringLiteral("Café Ünicode"), {}, {}, {}, {}, 0});
    form.SetNodeData(form.addRow(second),
                     TNodeData{QStringLiteral("Today"), "8", "7", "1", "8", 1});
}

// A field with a comma or a quote is wrapped in quotes and its own quotes are doubled, so Shop,
// "Main" becomes "Shop, ""Main""". The site's name is repeated on each of its rows, lines end in
// CR LF, and the text is UTF-8 with no byte order mark. The escape \x9C ends where it should
// because the n after it is not a hex digit.
const QByteArray ExpectedCsv =
    "Site,Row,Page Views,Unique Visitors,Return Visitors,Total Visitors\r\n"
    "\"Shop, \"\"Main\"\"\",Today,54,21,6,27\r\n"
    "\"Shop, \"\"Main\"\"\",This Month,\"2,534\",961,306,1267\r\n"
    "Caf\xC3\xA9 \xC3\x9Cnicode,Today,8,7,1,8\r\n";

// The clipboard's form differs from the CSV: tabs between fields, a plain line feed, and no
// quoting even for the name with quotes in it.
const QString Headings =
    QStringLiteral("Site\tRow\tPage Views\tUnique Visitors\tReturn Visitors\tTotal Visitors\n");
const QString FirstSiteLines =
    QStringLiteral("Shop, \"Main\"\tToday\t54\t21\t6\t27\n"
                   "Shop, \"Main\"\tThis Month\t2,534\t961\t306\t1267\n");
const QString SecondSiteLines = QStringLiteral("Café Ünicode\tToday\t8\t7\t1\t8\n");

// A file that cannot be opened gives empty bytes, so a missing export fails the comparison with
// the expected text.
QByteArray reportFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestReportExport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void csvBytes();
    void copyFromTheTree_data();
    void copyFromTheTree();
    void contextMenuOffersCopy();
    void exportFromTheMainWindow();
    void exportIntoUnwritableFolder();
    void cancelledExportWritesNothing();

private:
    // m_form is built on m_settings, whose file lies in m_dir. The settings object lives through
    // all the tests, while the other two are made anew for each.
    std::unique_ptr<QTemporaryDir> m_dir;
    IniSettings m_settings;
    std::unique_ptr<TTreeViewForm> m_form;
};

void TestReportExport::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    // A path in a new folder for each run, so no settings file from an earlier test is found
    // there.
    m_settings.setIniFile(m_dir->filePath(QStringLiteral("vantiro.ini")));
    m_form = std::make_unique<TTreeViewForm>(m_settings, [](const QString &) {});
    buildReport(*m_form);
    // The clipboard is shared and outlives a test; text left by an earlier one could make a copy
    // that did nothing look right.
    QApplication::clipboard()->clear();
}

void TestReportExport::cleanup() {
    // The form goes before the folder that holds its settings file.
    m_form.reset();
    m_dir.reset();
}

void TestReportExport::csvBytes() {
    QCOMPARE(ReportExport::csv(*m_form->model()), ExpectedCsv);
}

void TestReportExport::copyFromTheTree_data() {
    // "select" picks a node, "all" presses Ctrl+A, "focus" only gives the tree the keyboard,
    // "empty" empties the tree first.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("site");
    QTest::addColumn<int>("row"); // -1: the site itself
    QTest::addColumn<QString>("clipboard");
    // + binds tighter than <<, so the headings and the lines arrive as one value.
    QTest::newRow("site selected") << "select" << 0 << -1 << Headings + FirstSiteLines;
    // Copying works by whole sites: a single selected row still gives the headings and all the
    // rows of its site.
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
    // Emptied before the form is shown, so site 0 then has no valid index and Ctrl+C finds nothing
    // to copy.
    if (keys == QLatin1String("empty"))
        m_form->clear();
    m_form->show();
    m_form->activateWindow();
    // Key presses depend on focus, and the tree can take it only in an active window.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    tree->setFocus();
    QModelIndex node = m_form->model()->index(site, 0);
    // The row's number is not used further: any value from 0 up opens the site and takes its first
    // child.
    if (row >= 0 && node.isValid()) {
        m_form->setExpanded(node, true);
        node = m_form->firstChild(node);
    }
    // In the "focus" case neither this nor the next branch runs, so the copy has no selection to
    // go by and must fall back on the focused site.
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
    // Joins text and shortcut, so one comparison covers the labels, their mnemonics, the keys and
    // the order of the actions.
    for (const QAction *action : tree->actions())
        items << action->text() + QLatin1Char('|') + action->shortcut().toString();
    QCOMPARE(items, QStringList({"&Copy|Ctrl+C", "Select &All|Ctrl+A"}));
    tree->setCurrentIndex(m_form->model()->index(1, 0));
    // Relies on the comparison above, which ends the test unless Copy is the first action.
    tree->actions().constFirst()->trigger();
    QCOMPARE(QApplication::clipboard()->text(), Headings + SecondSiteLines);
}

void TestReportExport::exportFromTheMainWindow() {
    MainFormFixture f;
    TMainForm &window = f.create();
    auto *exportAction = window.findChild<QAction *>(QStringLiteral("ExportReportAction"));
    QCOMPARE(exportAction->text(), QStringLiteral("Export Report..."));
    QVERIFY(!exportAction->isEnabled()); // no report yet
    buildReport(window.TreeViewForm());
    // No events are processed between filling the tree and this check, so the action must be
    // enabled at once, not by a later event.
    QVERIFY(exportAction->isEnabled());

    // An old file of that name is replaced as a whole.
    const QString path = f.folder.filePath(QStringLiteral("report.csv"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Much longer than the new report: if the export wrote over the file without cutting it, the
    // rest of the x's would remain and the bytes would differ.
    old.write(QByteArray(4096, 'x'));
    old.close();
    // The answer has to be waiting before the action is triggered, because the save box is asked
    // for during trigger().
    f.dialogs.saveAnswers << path;
    exportAction->trigger();
    // Just the save box: a successful export brings up no message of its own.
    QCOMPARE(f.dialogs.boxes.size(), 1);
    QCOMPARE(f.dialogs.boxes[0].kind, QStringLiteral("save"));
    QCOMPARE(f.dialogs.boxes[0].caption, QStringLiteral("Export Report"));
    QVERIFY(f.dialogs.boxes[0].text.endsWith(QLatin1String("/General Summary.csv")));
    QCOMPARE(reportFile(path), ExpectedCsv);

    // The next export starts in the folder of the last.
    exportAction->trigger();
    // Only the folder is remembered. The suggested name is General Summary.csv again, not the
    // report.csv chosen before.
    QCOMPARE(f.dialogs.boxes[1].text, f.folder.path() + QStringLiteral("/General Summary.csv"));
}

void TestReportExport::exportIntoUnwritableFolder() {
    MainFormFixture f;
    TMainForm &window = f.create();
    buildReport(window.TreeViewForm());
    const QString folder = f.folder.filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/report.csv");
    {
        // Lives only to the end of this block, so the folder is listed after locked is gone.
        UnwritablePath locked(folder);
        // Where the folder cannot be made unwritable the test is skipped, as the export would have
        // no reason to fail.
        if (!locked.error().isEmpty())
            QSKIP(qPrintable(locked.error()));
        f.dialogs.saveAnswers << path;
        window.findChild<QAction *>(QStringLiteral("ExportReportAction"))->trigger();
        QCOMPARE(f.dialogs.boxes.size(), 2);
        QCOMPARE(f.dialogs.boxes[1].kind, QStringLiteral("warning"));
        // Only the start is compared; what follows the colon is the reason for the failure, which
        // can differ between systems.
        QVERIFY2(f.dialogs.boxes[1].text.startsWith(
                     QStringLiteral("The report could not be written to %1: ").arg(path)),
                 qPrintable(f.dialogs.boxes[1].text));
    }
    // Nothing was left behind, not even a part of the file.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

void TestReportExport::cancelledExportWritesNothing() {
    MainFormFixture f;
    TMainForm &window = f.create();
    buildReport(window.TreeViewForm());
    // No answer was put in saveAnswers, which stands for a cancelled dialog. One box in all means
    // that no warning follows.
    window.findChild<QAction *>(QStringLiteral("ExportReportAction"))->trigger();
    QCOMPARE(f.dialogs.boxes.size(), 1);
    // Hidden files are listed too, so a leftover temporary file would show. The fixture's folder
    // must hold no file of its own at this point.
    QCOMPARE(QDir(f.folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

int runTestReportExport(int argc, char **argv) {
    TestReportExport test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestReportExport.moc"
