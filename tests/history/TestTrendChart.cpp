/*
 * Checks the trend chart window from a history file on disk to what the user sees. Before a test
 * function or data row runs, init() writes a fresh file with four samples of one row and one
 * sample of another site. Most tests then open a window on that path, call showSeries() for the
 * row with a fixed end time, and compare the lines, read-outs, table or CSV with values worked out
 * by hand. The test of the axes needs no history and feeds a chart view directly, and the test of
 * the read error overwrites the file first.
 */
#include "HistoryTests.h"
#include "TestClass.h"

#include "history/HistoryStore.h"
#include "history/TrendChartView.h"
#include "history/TrendChartWindow.h"
#include "report/ReportExport.h"
#include "report/ReportTreeModel.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// 15 January 2027, 08:00:00 UTC. The expected texts below spell out this moment and times counted
// back from it, so a new value means new texts, and they match only where times are shown in UTC.
constexpr qint64 Now = 1800000000;
// In seconds, like the snapshot times. The x of a chart point is also in seconds, counted from the
// start of the span, so 12 * Hour is the middle of a day.
constexpr qint64 Hour = 3600;

// A snapshot of one site with one row. The first counter is a and the other three are b, so a test
// can tell the page views from the rest. Counters are texts, as in the report, and may hold group
// separators.
ReportSnapshot oneRow(qint64 time, const QString &a, const QString &b = QStringLiteral("1")) {
    ReportSnapshot snapshot;
    snapshot.account = QStringLiteral("demo");
    snapshot.time = time;
    snapshot.sites.push_back(
        {QStringLiteral("www.example.com"), {rowRecord(QStringLiteral("Today"), a, b, b, b)}});
    return snapshot;
}

} // namespace

// The chart window shows the row's series over the span asked for and the span before, and
// saves them as CSV.
class TestTrendChart : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void showsTheRowsSeries();
    void exportsTheSeries();
    void exportWritesCountersAsTheReportsExportDoes_data();
    void exportWritesCountersAsTheReportsExportDoes();
    void saysWhenTheHistoryCannotBeRead();
    void axesShowValuesAndTimes_data();
    void axesShowValuesAndTimes();
    void pointerReadsOutValueAndTime();
    void keyboardReachesAndReadsTheCharts();
    void showsTheSamplesAsATable();
    void escapeAndCtrlWClose_data();
    void escapeAndCtrlWClose();

private:
    // Valid once init() has made the folder. The database keeps files of its own beside this one,
    // which go away with the folder too.
    QString path() const { return m_folder->filePath(QStringLiteral("history.sqlite")); }
    // Owned here and replaced in init(); replacing it deletes the previous folder, so no sample of
    // an earlier test is left over.
    std::unique_ptr<QTemporaryDir> m_folder;
};

// Qt Test calls this before each test function and each data row. The store is a local, so it is
// gone before a test opens the same file through its window.
void TestTrendChart::init() {
    m_folder = std::make_unique<QTemporaryDir>();
    HistoryStore store(path());
    QVERIFY(store.open());
    // Two days ago 5, 36 hours ago 9, 12 hours ago 20, now 30; another row elsewhere.
    QCOMPARE(store.write(oneRow(Now - 48 * Hour, QStringLiteral("5"))), 1);
    // The sample in force when the last day begins: it lies 12 hours before that start, and no
    // other follows until 12 hours after it.
    QCOMPARE(store.write(oneRow(Now - 36 * Hour, QStringLiteral("9"))), 1);
    QCOMPARE(store.write(oneRow(Now - 12 * Hour, QStringLiteral("20"))), 1);
    // The grouped "1,234" has to become the number 1234 in a chart, yet stay as written in the
    // table and the CSV.
    QCOMPARE(store.write(oneRow(Now, QStringLiteral("30"), QStringLiteral("1,234"))), 1);
    // Same account, label and time as the last sample, but another site. If the site were left out
    // of the lookup, 999 would turn up in the expected lines.
    ReportSnapshot other = oneRow(Now, QStringLiteral("999"));
    other.sites[0].name = QStringLiteral("other.example.com");
    QCOMPARE(store.write(other), 1);
}

// Without a call to setSpan() the window shows a day, so the first checks cover Now - 24 h to Now,
// and the 24 hours before that.
void TestTrendChart::showsTheRowsSeries() {
    TrendChartWindow window(path());
    window.showSeries(QStringLiteral("demo"),
                      {QStringLiteral("www.example.com"), QStringLiteral("Today")}, Now);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.messageText(), QString());
    // The day: 9 in force at its start, then 20 and 30; the day before: 5, then 9, which holds
    // until that day's end.
    QCOMPARE(window.chart(0)->currentLine(),
             (std::vector<QPointF>{{0, 9}, {12 * Hour, 20}, {24 * Hour, 30}}));
    QCOMPARE(window.chart(0)->previousLine(),
             (std::vector<QPointF>{{0, 5}, {12 * Hour, 9}, {24 * Hour, 9}}));
    // The charts follow the order of the row's counters: 0 is the page views, 1 the first of the
    // three that oneRow() fills from b.
    QCOMPARE(window.chart(1)->currentLine().back(), QPointF(24 * Hour, 1234));
    QCOMPARE(window.chart(3)->title(), QStringLiteral("Total Visitors"));

    // All four samples, 48, 36, 12 and 0 hours old, lie within the week. Nothing older exists, so
    // no value is carried to the week's start: four points, not five, and an empty line for the
    // week before.
    window.setSpan(TrendSeries::Span::Week);
    QCOMPARE(window.chart(0)->currentLine().size(), size_t(4));
    QVERIFY(window.chart(0)->previousLine().empty());

    // Six hours on without a new sample (the row stopped counting), 30 holds until now.
    window.setSpan(TrendSeries::Span::Day);
    // The span now starts at Now - 18 h, so the sample of 30 sits at x = 18 h, and a further point
    // at 24 h carries it to the end.
    window.showSeries(QStringLiteral("demo"),
                      {QStringLiteral("www.example.com"), QStringLiteral("Today")}, Now + 6 * Hour);
    const std::vector<QPointF> silent = window.chart(0)->currentLine();
    QCOMPARE(silent.back(), QPointF(24 * Hour, 30));
    QCOMPARE(silent.at(silent.size() - 2), QPointF(18 * Hour, 30));
}

// Compares the whole file byte by byte, so order, line ends and quoting count as much as the
// values.
void TestTrendChart::exportsTheSeries() {
    TrendChartWindow window(path());
    window.showSeries(QStringLiteral("demo"),
                      {QStringLiteral("www.example.com"), QStringLiteral("Today")}, Now);
    const QString file = m_folder->filePath(QStringLiteral("trend.csv"));
    // The export's dialog opens in the documents folder, then where the last export went.
    QVERIFY(window.exportStartPath().startsWith(
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + u'/'));
    QVERIFY(window.exportCsv(file));
    // A successful export moves the start folder to that of the saved file, here the temporary
    // folder.
    QVERIFY(window.exportStartPath().startsWith(QFileInfo(file).absolutePath() + u'/'));
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The export gives samples at their own times, not the points drawn. The 9 was taken at Now -
    // 36 h, 13 January 20:00, and keeps that time in the current span, although the chart draws it
    // at the span's start. It therefore stands in both spans. The grouped numbers are quoted
    // because of their comma.
    QCOMPARE(saved.readAll(),
             QByteArray("Span,Time,Page Views,Unique Visitors,Return Visitors,Total Visitors\r\n"
                        "current,2027-01-13T20:00:00,9,1,1,1\r\n"
                        "current,2027-01-14T20:00:00,20,1,1,1\r\n"
                        "current,2027-01-15T08:00:00,30,\"1,234\",\"1,234\",\"1,234\"\r\n"
                        "previous,2027-01-13T08:00:00,5,1,1,1\r\n"
                        "previous,2027-01-13T20:00:00,9,1,1,1\r\n"));
    // A folder that does not exist takes nothing, and says so.
    QVERIFY(!window.exportCsv(m_folder->filePath(QStringLiteral("missing/trend.csv"))));
    QVERIFY(!QFile::exists(m_folder->filePath(QStringLiteral("missing/trend.csv"))));
}

// The column "counter" is the text in the report and "field" the bytes it must become in the CSV.
// A text that a spreadsheet could take for a formula gets an apostrophe in front. Negative numbers
// also begin with a minus but must stay numbers, hence the pairs "-3" and "-x".
void TestTrendChart::exportWritesCountersAsTheReportsExportDoes_data() {
    QTest::addColumn<QString>("counter");
    QTest::addColumn<QByteArray>("field");
    QTest::newRow("negative number") << QStringLiteral("-3") << QByteArray("-3");
    QTest::newRow("negative grouped") << QStringLiteral("-1,234") << QByteArray("\"-1,234\"");
    QTest::newRow("formula") << QStringLiteral("=1+1") << QByteArray("'=1+1");
    QTest::newRow("minus word") << QStringLiteral("-x") << QByteArray("'-x");
    QTest::newRow("quote") << QStringLiteral("a\"b") << QByteArray("\"a\"\"b\"");
}

// Both exports follow one rule: the trend's line of a sample ends in the same fields as the
// report's line of the row.
void TestTrendChart::exportWritesCountersAsTheReportsExportDoes() {
    QFETCH(QString, counter);
    QFETCH(QByteArray, field);
    HistoryStore store(path());
    QVERIFY(store.open());
    // An hour after the newest sample of init(), so this one has a line of its own to look for, at
    // 09:00.
    QCOMPARE(store.write(oneRow(Now + Hour, counter, counter)), 1);
    TrendChartWindow window(path());
    window.showSeries(QStringLiteral("demo"),
                      {QStringLiteral("www.example.com"), QStringLiteral("Today")}, Now + Hour);
    const QByteArray trend = window.series().csv();
    const qsizetype start = trend.indexOf("current,2027-01-15T09");
    // Cuts out one line with its line end: from start to the next "\r\n", plus 2 for these two
    // characters.
    const QByteArray trendLine = trend.mid(start, trend.indexOf("\r\n", start) + 2 - start);
    // The four counters hold the same text, so the expected end of the line is the field four
    // times over.
    const QByteArray counters = field + ',' + field + ',' + field + ',' + field + "\r\n";
    QVERIFY2(trendLine.endsWith(counters), trendLine.constData());

    // The same site and row, now as a report tree, to go through the other export.
    ReportTreeModel model;
    const QModelIndex site = model.appendSite();
    model.setNodeData(site, TNodeData{QStringLiteral("www.example.com"), {}, {}, {}, {}, 0});
    model.setNodeData(model.appendRow(site),
                      TNodeData{QStringLiteral("Today"), counter, counter, counter, counter, 1});
    const QByteArray report = ReportExport::csv(model);
    // Everything after the heading line is compared, so the report must give exactly one line:
    // site, label and the same counter fields.
    QCOMPARE(report.mid(report.indexOf("\r\n") + 2), "www.example.com,Today," + counters);
}

// Replaces the database with 4096 bytes that are no SQLite file. The error has to reach the user
// as a message, with empty charts and nothing to export.
void TestTrendChart::saysWhenTheHistoryCannotBeRead() {
    QFile file(path());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(4096, 'q'));
    file.close();
    // SQLite keeps these two beside a database in WAL mode. They belong to the overwritten
    // database and must not be found next to the new content. It does not matter if they are
    // already gone, so the results are ignored.
    QFile::remove(path() + QStringLiteral("-wal"));
    QFile::remove(path() + QStringLiteral("-shm"));
    TrendChartWindow window(path());
    window.showSeries(QStringLiteral("demo"),
                      {QStringLiteral("www.example.com"), QStringLiteral("Today")}, Now);
    // Only the start is compared, as the reason after the colon may be worded differently.
    QVERIFY2(window.messageText().startsWith(QStringLiteral("The history cannot be read: ")),
             qPrintable(window.messageText()));
    QVERIFY(window.chart(0)->currentLine().empty());
    QVERIFY(!window.findChild<QWidget *>(QStringLiteral("ExportCsvButton"))->isEnabled());
}

void TestTrendChart::axesShowValuesAndTimes_data() {
    QTest::addColumn<TrendSeries::Span>("span");
    QTest::addColumn<double>("highest");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("times");
    // The span ends on Friday, 15 January 2027, 08:00 UTC. The values go up in round steps to
    // the highest point or just above it; the times are round ones, as many as have room.
    QTest::newRow("a day") << TrendSeries::Span::Day << 30.0 << 600
                           << QStringList{"0", "10", "20", "30"}
                           << QStringList{"12:00", "18:00", "00:00", "06:00"};
    // 1,234 is reached in steps of 500, so the axis ends at 1,500, the first step above it.
    QTest::newRow("a day of larger numbers")
        << TrendSeries::Span::Day << 1234.0 << 600 << QStringList{"0", "500", "1,000", "1,500"}
        << QStringList{"12:00", "18:00", "00:00", "06:00"};
    // The week starts on Friday the 8th at 08:00. Its first midnight is that of Saturday the 9th
    // and its last that of Friday the 15th, which makes seven labels.
    QTest::newRow("a week") << TrendSeries::Span::Week << 30.0 << 600
                            << QStringList{"0", "10", "20", "30"}
                            << QStringList{"Sat 9",  "Sun 10", "Mon 11", "Tue 12",
                                           "Wed 13", "Thu 14", "Fri 15"};
    // The span starts in the middle of January 2026, so the first month to begin in it is February
    // and the last is January 2027. The values go up by 2, and 7 needs the step to 8.
    QTest::newRow("a year") << TrendSeries::Span::Year << 7.0 << 600
                            << QStringList{"0", "2", "4", "6", "8"}
                            << QStringList{"Feb", "Mar", "Apr", "May", "Jun", "Jul",
                                           "Aug", "Sep", "Oct", "Nov", "Dec", "Jan"};
    // A third of the width has no room for twelve names, so every third month is labelled.
    QTest::newRow("a year, narrow")
        << TrendSeries::Span::Year << 7.0 << 200 << QStringList{"0", "2", "4", "6", "8"}
        << QStringList{"Feb", "May", "Aug", "Nov"};
}

// The labels are asked for without showing the chart, so its size has to be set by hand: the width
// decides how many times fit.
void TestTrendChart::axesShowValuesAndTimes() {
    QFETCH(TrendSeries::Span, span);
    QFETCH(double, highest);
    QFETCH(int, width);
    QFETCH(QStringList, values);
    QFETCH(QStringList, times);
    TrendChartView chart(QStringLiteral("Page Views"));
    chart.resize(width, 160);
    const qint64 seconds = TrendSeries::seconds(span);
    // A line from 1 at the start to the highest value at the end, no line for the span before,
    // then the length of the span and its start. With Now - seconds as the start, the axis ends at
    // Now.
    chart.setLines({{0, 1}, {double(seconds), highest}}, {}, seconds, Now - seconds);
    QCOMPARE(chart.valueLabels(), values);
    QCOMPARE(chart.timeLabels(), times);
}

void TestTrendChart::pointerReadsOutValueAndTime() {
    TrendChartWindow window(path());
    window.showSeries(QStringLiteral("demo"),
                      {QStringLiteral("www.example.com"), QStringLiteral("Today")}, Now);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    TrendChartView *chart = window.chart(0);
    QCOMPARE(chart->readOut(), QString());

    // Three quarters into the day (02:00): 20 has held since 20:00.
    const QRectF area = chart->plotArea();
    const QPoint at(qRound(area.left() + area.width() * 0.75), qRound(area.center().y()));
    QTest::mouseMove(chart, at);
    // Hour 01 or 02 is accepted, because the pointer stands on whole pixels: with a plot 600
    // pixels wide, one pixel is 2.4 minutes, and rounding can land just before 02:00. The value
    // must be 20 exactly.
    static const QRegularExpression twoOClock(QStringLiteral("^20 at 15 Jan 2027 0[12]:\\d\\d$"));
    QTRY_VERIFY2(twoOClock.match(chart->readOut()).hasMatch(), qPrintable(chart->readOut()));
    // Off the lines, nothing is read out.
    QTest::mouseMove(chart, QPoint(1, 1));
    QTRY_COMPARE(chart->readOut(), QString());
}

// Follows the Tab order through the window: span box, export button, table button, then the
// charts. The keys go to whatever has the focus, so a control out of order fails the next check.
void TestTrendChart::keyboardReachesAndReadsTheCharts() {
    TrendChartWindow window(path());
    window.showSeries(QStringLiteral("demo"),
                      {QStringLiteral("www.example.com"), QStringLiteral("Today")}, Now);
    window.show();
    // QApplication::focusWidget() depends on an active window, so being exposed is not enough
    // here.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *spans = window.findChild<QComboBox *>(QStringLiteral("SpanBox"));
    auto *exportButton = window.findChild<QPushButton *>(QStringLiteral("ExportCsvButton"));
    QTRY_COMPARE(QApplication::focusWidget(), spans);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), exportButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("ShowTableButton"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    TrendChartView *chart = window.chart(0);
    QCOMPARE(QApplication::focusWidget(), chart);

    // With the focus the latest value is read out; the arrow keys go from point to point.
    QCOMPARE(chart->readOut(), QStringLiteral("30 at 15 Jan 2027 08:00"));
    QTest::keyClick(chart, Qt::Key_Left);
    QCOMPARE(chart->readOut(), QStringLiteral("20 at 14 Jan 2027 20:00"));
    // Home goes to the start of the line, where the 9 is in force. The read-out gives the span's
    // start, 14 January 08:00, not the time 12 hours earlier when the 9 was sampled.
    QTest::keyClick(chart, Qt::Key_Home);
    QCOMPARE(chart->readOut(), QStringLiteral("9 at 14 Jan 2027 08:00"));
    QTest::keyClick(chart, Qt::Key_Right);
    QCOMPARE(chart->readOut(), QStringLiteral("20 at 14 Jan 2027 20:00"));
    QTest::keyClick(chart, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window.chart(1));
    // A chart that loses the focus drops its read-out, so two charts do not show one at once.
    QCOMPARE(chart->readOut(), QString());
}

// "Show as Table" puts the samples of both spans in the charts' place, where a screen reader
// reads them cell by cell.
void TestTrendChart::showsTheSamplesAsATable() {
    TrendChartWindow window(path());
    window.showSeries(QStringLiteral("demo"),
                      {QStringLiteral("www.example.com"), QStringLiteral("Today")}, Now);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTableWidget *table = window.table();
    QVERIFY(!table->isVisible());
    auto *toggle = window.findChild<QPushButton *>(QStringLiteral("ShowTableButton"));
    QVERIFY(toggle);
    toggle->click();
    QVERIFY(table->isVisible());
    QVERIFY(!window.chart(0)->isVisible());

    // Reads one column from top to bottom. It asks for the row count on each call, so it can be
    // used again after the table has been refilled. Each cell read must have an item.
    auto column = [table](int number) {
        QStringList texts;
        for (int row = 0; row < table->rowCount(); ++row)
            texts << table->item(row, number)->text();
        return texts;
    };
    // The samples of the current span come first, three of them because the 9 carried over counts
    // as one, then the two of the span before.
    QCOMPARE(column(0),
             (QStringList{"This span", "This span", "This span", "Span before", "Span before"}));
    QCOMPARE(column(2), (QStringList{"9", "20", "30", "5", "9"}));
    QCOMPARE(column(3), (QStringList{"1", "1", "1,234", "1", "1"}));
    // Row 2 is the sample taken at Now. Only hour and minute are looked for, which leaves the form
    // of the date open.
    QVERIFY2(column(1).at(2).contains(QStringLiteral("8:00")), qPrintable(column(1).at(2)));

    QAccessibleInterface *readOut = QAccessible::queryAccessibleInterface(table);
    QCOMPARE(readOut->text(QAccessible::Name), QStringLiteral("Trend as a table"));
    QAccessibleTableInterface *cells = readOut->tableInterface();
    QVERIFY(cells);
    QCOMPARE(cells->columnDescription(2), QStringLiteral("Page Views"));
    // Row 2, column 3 is the second counter of the newest sample, the one with the group
    // separator.
    QCOMPARE(cells->cellAt(2, 3)->text(QAccessible::Name), QStringLiteral("1,234"));

    // Another span fills it afresh; the switch brings the charts back.
    window.setSpan(TrendSeries::Span::Week);
    // The whole column is compared, so no row of the day may be left: the week has the four
    // samples, oldest first, and nothing before it.
    QCOMPARE(column(2), (QStringList{"5", "9", "20", "30"}));
    toggle->click();
    QVERIFY(!table->isVisible());
    QVERIFY(window.chart(0)->isVisible());
}

void TestTrendChart::escapeAndCtrlWClose_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers();
    QTest::newRow("Ctrl+W") << int(Qt::Key_W) << Qt::KeyboardModifiers(Qt::ControlModifier);
}

void TestTrendChart::escapeAndCtrlWClose() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    TrendChartWindow window(path());
    window.showSeries(QStringLiteral("demo"),
                      {QStringLiteral("www.example.com"), QStringLiteral("Today")}, Now);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // From inside a chart as well as from the span box.
    window.chart(2)->setFocus();
    // The key is sent to the chart, not to the window, so it closes the window only if the chart
    // does not keep it for itself.
    QTest::keyClick(window.chart(2), Qt::Key(key), modifiers);
    QVERIFY(!window.isVisible());
}

VANTIRO_TEST_CLASS(TestTrendChart)

#include "TestTrendChart.moc"
