/*
 * Turns report bodies into tree cells and compares every cell of a row with the text its body
 * holds. The first test sends a body through XmlDocument and ReportLoader into the form's
 * ReportTreeModel; the second writes long texts straight into the form, so only display and
 * copying are under test. Qt Test runs each function once per row of its _data partner, which
 * passes input and expected texts by column name.
 */
#include "ReportTests.h"
#include "ReportXml.h"
#include "TestClass.h"

#include "report/ReportExport.h"
#include "report/ReportLoader.h"
#include "report/ReportTreeModel.h"
#include "report/TTreeViewForm.h"
#include "response/XmlDocument.h"
#include "settings/IniSettings.h"

#include <QTemporaryDir>
#include <QTest>

// The cells of a row show the texts of its fields exactly as the body holds them, whatever
// their encoding, length or form.
class TestRowTexts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cellsShowFieldTexts_data();
    void cellsShowFieldTexts();
    void longTextsAreCutForDisplay_data();
    void longTextsAreCutForDisplay();
};

void TestRowTexts::cellsShowFieldTexts_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("cells");

    // The row markup must already be in the bytes of the given encoding. It sits in the first
    // site, the one the test reads; site T only gives the report a second site.
    auto report = [](const QByteArray &encoding, const QByteArray &row) {
        return ReportXml().encoding(encoding).site("S").rowXml(row).site("T").row({"x"}).bytes();
    };
    const QByteArray utf8 = "UTF-8";
    const QByteArray cp1252 = "windows-1252";

    QTest::newRow("plain") << report(utf8, "<val0>Today</val0><val1>1</val1><val2>22</val2>"
                                           "<val3>333</val3><val4>4444</val4>")
                           << QStringList{"Today", "1", "22", "333", "4444"};
    // One byte per character here: 0xE9 must come out as U+00E9, 0x80 as the euro sign and 0xFF as
    // U+00FF.
    QTest::newRow("windows-1252") << report(
                                         cp1252,
                                         "<val0>Caf\xE9</val0><val1>\x80 5</val1><val2>\xFF</val2>"
                                         "<val3>a\xE4</val3><val4>9</val4>")
                                  << QStringList{"Caf\u00E9", "\u20AC 5", "\u00FF", "a\u00E4", "9"};
    QTest::newRow("UTF-8 beyond 16 bits")
        << report(utf8, "<val0>\xF0\x9F\x98\x80 up</val0><val1>\xC3\xA9</val1><val2>2</val2>"
                        "<val3>\xE2\x82\xAC</val3><val4>x\xF0\x9F\x98\x80</val4>")
        << QStringList{"\U0001F600 up", "\u00E9", "2", "\u20AC", "x\U0001F600"};
    // Fields are found by exact name, not by position: the first val1 wins over "again", and val10
    // must not pass for val1.
    QTest::newRow("out of order, repeated, among other elements")
        << report(utf8, "<val4>4</val4><note>n</note><val1>1</val1><val1>again</val1>"
                        "<val10>x</val10><!-- c --><val0>zero</val0><val3>3</val3><val2>2</val2>")
        << QStringList{"zero", "1", "2", "3", "4"};
    // The row has no val1 at all, which must look the same as the empty val0. Blanks around a text
    // stay.
    QTest::newRow("empty, missing, CDATA and entities")
        << report(utf8, "<val0></val0><val2><![CDATA[<b>]]></val2><val3>a &amp; b</val3>"
                        "<val4>  spaced  </val4>")
        << QStringList{"", "", "<b>", "a & b", "  spaced  "};
}

void TestRowTexts::cellsShowFieldTexts() {
    QFETCH(QByteArray, body);
    QFETCH(QStringList, cells);
    QTemporaryDir dir;
    IniSettings settings;
    // The folder is declared before the settings and the form, so it is removed only after both
    // are gone.
    settings.setIniFile(dir.filePath("vantiro.ini"));
    TTreeViewForm form(settings, {});
    XmlDocument document;
    document.load(body);
    int reportCount = 0;

    ReportLoader(form, settings).load(document, reportCount, false);
    // The document goes before the cells are read: the tree holds texts of its own.
    document.clear();

    // Sites are the top level of the model and rows their children, so this is the first row of
    // the first site.
    const ReportTreeModel *model = form.model();
    const QModelIndex row = model->index(0, 0, model->index(0, 0));
    QStringList shown;
    for (int column = 0; column < ReportTreeModel::ColumnCount; ++column)
        shown << row.siblingAtColumn(column).data().toString();
    QCOMPARE(shown, cells);
    // The last value is the level: 1 for a row, 0 for a site.
    QCOMPARE(form.nodeData(row), (TNodeData{cells[0], cells[1], cells[2], cells[3], cells[4], 1}));
}

void TestRowTexts::longTextsAreCutForDisplay_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    const QString limit(ReportTreeModel::DisplayLimit, u'n');
    QTest::newRow("at the limit") << limit << limit;
    // The ellipsis comes on top of the limit, so the shown text is DisplayLimit + 1 units long, as
    // long as the original.
    QTest::newRow("one past the limit") << limit + u'x' << limit + u'\u2026';
    // 10 * 1024 * 1024 UTF-16 units of two bytes each make 20 MB. Calling fill on a copy of limit
    // keeps its length and replaces its letters.
    QTest::newRow("20 MB") << QString(10 * 1024 * 1024, u'w')
                           << QString(limit).fill(u'w') + u'\u2026';
    // A character beyond 16 bits that the limit would split stays whole or goes whole.
    const QString pairAtTheEnd =
        QString(ReportTreeModel::DisplayLimit - 1, u'p') + QString::fromUtf8("\U0001F600z");
    // The pair takes units DisplayLimit - 1 and DisplayLimit, counted from 0. A cut at the limit
    // would leave half a character, so the shown text stops one unit earlier.
    QTest::newRow("surrogate pair at the limit")
        << pairAtTheEnd << QString(ReportTreeModel::DisplayLimit - 1, u'p') + u'\u2026';
}

void TestRowTexts::longTextsAreCutForDisplay() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QTemporaryDir dir;
    IniSettings settings;
    settings.setIniFile(dir.filePath("vantiro.ini"));
    TTreeViewForm form(settings, {});
    const QModelIndex site = form.addSite();
    form.SetNodeData(site, TNodeData{text, {}, {}, {}, {}, 0});
    const QModelIndex row = form.addRow(site);
    form.SetNodeData(row, TNodeData{QStringLiteral("Today"), text, "2", "3", "4", 1});
    // Without this the row stays hidden and the drawing below would cover the site's name alone.
    form.setExpanded(site, true);

    QCOMPARE(site.data().toString(), shown);
    QCOMPARE(row.siblingAtColumn(1).data().toString(), shown);
    // The tree draws it (the whole window, run-on cells included) ...
    form.resize(600, 300);
    QVERIFY(!form.grab().isNull());
    // ... and copying keeps every character.
    const QString copied = ReportExport::tabSeparated(*form.model(), {0});
    // A copied line starts with the site's name, followed by the row's label and values, with tabs
    // between them.
    QVERIFY(copied.contains(u'\n' + text + QStringLiteral("\tToday\t") + text + u'\t'));
    QCOMPARE(form.nodeData(site).Name, text);
}

VANTIRO_TEST_CLASS(TestRowTexts)

#include "TestRowTexts.moc"
