/*
 * Loads a report whose counters all carry one test text, then checks that German cells show 137254
 * as 137.254 while the stored text stays as sent. The first test sends each text through
 * ReportLoader into a TTreeViewForm, sets the tree's locale and compares three readings of the
 * same cell: the delegate's cellText, the text it leaves in a style option, and the model's data.
 * The second fills the form from SampleReport and reads the clipboard and the CSV under a German
 * locale.
 */
#include "ReportXml.h"
#include "SampleReport.h"
#include "TestClass.h"

#include "report/ReportExport.h"
#include "report/ReportItemDelegate.h"
#include "report/ReportLoader.h"
#include "report/ReportTreeModel.h"
#include "report/TTreeViewForm.h"
#include "response/XmlDocument.h"
#include "settings/IniSettings.h"

#include <QApplication>
#include <QClipboard>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

// The text the delegate paints in a cell, from the options a view gives it: Qt's item views
// ask for numbers without group separators (QLocale::OmitGroupSeparator) in them.
class PaintedText : public ReportItemDelegate {
public:
    using ReportItemDelegate::ReportItemDelegate;
    // Fills an option as a view would before painting and returns the text the delegate left in
    // it, so no pixels have to be read.
    QString of(const QModelIndex &index, QTreeView *view) const {
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.locale = view->locale();
        // Set on the option's copy, so the tree's own locale keeps its number options. Without the
        // flag, a delegate that formatted through option.locale as it stands would pass here and
        // still show ungrouped numbers in a real view.
        option.locale.setNumberOptions(QLocale::OmitGroupSeparator);
        initStyleOption(&option, index);
        return option.text;
    }
};

} // namespace

// The counters as the user's locale writes numbers: a plain integer with the locale's group
// separators, any other text as the report sent it. Only the cells show it so: the model,
// copying and the CSV keep the report's own text.
class TestCounterGrouping : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cellsShowGroupedIntegers_data();
    void cellsShowGroupedIntegers();
    void copyAndCsvKeepTheReportsText();
};

// The unchanged texts further down use German, where a wrongly grouped number would show a dot.
void TestCounterGrouping::cellsShowGroupedIntegers_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    QTest::newRow("en") << "en_US"
                        << "137254"
                        << "137,254";
    QTest::newRow("de") << "de_DE"
                        << "137254"
                        << "137.254";
    QTest::newRow("fr: narrow no-break space") << "fr_FR"
                                               << "137254"
                                               << "137\u202F254";
    QTest::newRow("C: no separators") << "C"
                                      << "137254"
                                      << "137254";
    QTest::newRow("de millions") << "de_DE"
                                 << "1234567"
                                 << "1.234.567";
    QTest::newRow("de negative") << "de_DE"
                                 << "-4200"
                                 << "-4.200";
    QTest::newRow("three digits") << "de_DE"
                                  << "999"
                                  << "999";
    QTest::newRow("zero") << "de_DE"
                          << "0"
                          << "0";
    // Anything but a plain integer is shown as it came.
    QTest::newRow("already grouped") << "de_DE"
                                     << "2,534"
                                     << "2,534";
    QTest::newRow("fraction") << "de_DE"
                              << "1234.5"
                              << "1234.5";
    QTest::newRow("percentage") << "de_DE"
                                << "1234%"
                                << "1234%";
    // Turning the text into a number and back would lose the zero and give 1.234.
    QTest::newRow("leading zero") << "de_DE"
                                  << "01234"
                                  << "01234";
    QTest::newRow("minus zero") << "de_DE"
                                << "-0"
                                << "-0";
    // QString::toLongLong takes a leading plus and blanks around the digits, so a successful
    // conversion alone does not make a text a plain integer.
    QTest::newRow("plus sign") << "de_DE"
                               << "+1234"
                               << "+1234";
    QTest::newRow("spaces") << "de_DE"
                            << " 1234"
                            << " 1234";
    QTest::newRow("exponent") << "de_DE"
                              << "1e5"
                              << "1e5";
    // Arabic-Indic digits for 1234: QChar::isDigit is true for them, so a check by that function
    // would let them through.
    QTest::newRow("other digits") << "de_DE"
                                  << "\u0661\u0662\u0663\u0664"
                                  << "\u0661\u0662\u0663\u0664";
    // 24 digits, while a signed 64-bit integer ends at 9223372036854775807, which has 19.
    QTest::newRow("past 64 bits") << "de_DE"
                                  << "123456789012345678901234"
                                  << "123456789012345678901234";
    QTest::newRow("minus alone") << "de_DE"
                                 << "-"
                                 << "-";
    QTest::newRow("empty") << "de_DE"
                           << ""
                           << "";
}

// One text fills all five fields of the row, so the label in column 0 and the counters beside it
// differ only in how the delegate treats their columns.
void TestCounterGrouping::cellsShowGroupedIntegers() {
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QTemporaryDir dir;
    IniSettings settings;
    // Loading a single site stores its expanded flag, so the settings must point into the
    // temporary directory before the load.
    settings.setIniFile(dir.filePath(QStringLiteral("vantiro.ini")));
    TTreeViewForm form(settings, {});
    XmlDocument document;
    // Escaped so that a data row may hold characters such as & or < without breaking the XML.
    const QByteArray field = text.toHtmlEscaped().toUtf8();
    document.load(ReportXml().site("1234").row({field, field, field, field, field}).bytes());
    int reportCount = 0;
    ReportLoader(form, settings).load(document, reportCount, false);
    // Set after the load, so the cells match only if they follow the locale the tree has when the
    // text is asked for.
    form.VST()->setLocale(QLocale(locale));

    // The cast gives null if the tree uses another kind of delegate; the check below then ends the
    // test before the pointer is used.
    const auto *delegate = qobject_cast<ReportItemDelegate *>(form.VST()->itemDelegate());
    QVERIFY(delegate);
    const QModelIndex site = form.model()->index(0, 0);
    const QModelIndex row = form.model()->index(0, 0, site);
    const PaintedText painted(form.VST());
    for (int column = 1; column <= 4; ++column) {
        QCOMPARE(delegate->cellText(row.siblingAtColumn(column)), shown);
        QCOMPARE(painted.of(row.siblingAtColumn(column), form.VST()), shown);
        // The model keeps the report's text.
        QCOMPARE(row.siblingAtColumn(column).data().toString(), text);
    }
    // Names and row labels are texts, not counters.
    QCOMPARE(delegate->cellText(row), text);
    QCOMPARE(painted.of(row, form.VST()), text);
    // The site's name is a plain integer on purpose: grouped like a counter it would read 1.234.
    QCOMPARE(delegate->cellText(site), QStringLiteral("1234"));
}

void TestCounterGrouping::copyAndCsvKeepTheReportsText() {
    QTemporaryDir dir;
    IniSettings settings;
    settings.setIniFile(dir.filePath(QStringLiteral("vantiro.ini")));
    TTreeViewForm form(settings, {});
    SampleReport::build(form);
    QTreeView *tree = form.VST();
    tree->setLocale(QLocale(QLocale::German, QLocale::Germany));
    const QModelIndex site = form.model()->index(0, 0);
    form.setExpanded(site, true);
    // Second row of the first site, last column: its text 1267 has four digits, the fewest that
    // grouping changes.
    const QModelIndex month = form.model()->index(1, 4, site);
    QCOMPARE(month.data().toString(), QStringLiteral("1267"));
    // Shows that grouping is in force; without this, the checks on the clipboard and the CSV could
    // pass in a tree that never groups.
    QCOMPARE(qobject_cast<ReportItemDelegate *>(tree->itemDelegate())->cellText(month),
             QStringLiteral("1.267"));

    form.show();
    form.activateWindow();
    // Shortcuts reach only the active window, so Ctrl+C has to wait for it.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    tree->setFocus();
    tree->setCurrentIndex(site);
    // An earlier clipboard text must not satisfy the check after the key press.
    QApplication::clipboard()->clear();
    QTest::keyClick(tree, Qt::Key_C, Qt::ControlModifier);
    QVERIFY2(QApplication::clipboard()->text().contains(u"\t306\t1267\n"),
             qPrintable(QApplication::clipboard()->text()));
    QVERIFY(ReportExport::csv(*form.model()).contains(",306,1267\r\n"));
}

VANTIRO_TEST_CLASS(TestCounterGrouping)

#include "TestCounterGrouping.moc"
