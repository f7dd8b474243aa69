#include "HistoryTests.h"

#include "history/HistoryStore.h"
#include "history/TrendChartView.h"
#include "history/TrendChartWindow.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr qint64 Now = 1800000000;
constexpr qint64 Hour = 3600;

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
    void saysWhenTheHistoryCannotBeRead();

private:
    QString path() const { return m_folder->filePath(QStringLiteral("history.sqlite")); }
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestTrendChart::init() {
    m_folder = std::make_unique<QTemporaryDir>();
    HistoryStore store(path());
    QVERIFY(store.open());
    // Two days ago 5, 36 hours ago 9, 12 hours ago 20, now 30; another row elsewhere.
    QCOMPARE(store.write(oneRow(Now - 48 * Hour, QStringLiteral("5"))), 1);
    QCOMPARE(store.write(oneRow(Now - 36 * Hour, QStringLiteral("9"))), 1);
    QCOMPARE(store.write(oneRow(Now - 12 * Hour, QStringLiteral("20"))), 1);
    QCOMPARE(store.write(oneRow(Now, QStringLiteral("30"), QStringLiteral("1,234"))), 1);
    ReportSnapshot other = oneRow(Now, QStringLiteral("999"));
    other.sites[0].name = QStringLiteral("other.example.com");
    QCOMPARE(store.write(other), 1);
}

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
    QCOMPARE(window.chart(1)->currentLine().back(), QPointF(24 * Hour, 1234));
    QCOMPARE(window.chart(3)->title(), QStringLiteral("Total Visitors"));

    window.setSpan(TrendSeries::Span::Week);
    QCOMPARE(window.chart(0)->currentLine().size(), size_t(4));
    QVERIFY(window.chart(0)->previousLine().empty());

    // Six hours on without a new sample (the row stopped counting), 30 holds until now.
    window.setSpan(TrendSeries::Span::Day);
    window.showSeries(QStringLiteral("demo"),
                      {QStringLiteral("www.example.com"), QStringLiteral("Today")}, Now + 6 * Hour);
    const std::vector<QPointF> silent = window.chart(0)->currentLine();
    QCOMPARE(silent.back(), QPointF(24 * Hour, 30));
    QCOMPARE(silent.at(silent.size() - 2), QPointF(18 * Hour, 30));
}

void TestTrendChart::exportsTheSeries() {
    TrendChartWindow window(path());
    window.showSeries(QStringLiteral("demo"),
                      {QStringLiteral("www.example.com"), QStringLiteral("Today")}, Now);
    const QString file = m_folder->filePath(QStringLiteral("trend.csv"));
    QVERIFY(window.exportCsv(file));
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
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

void TestTrendChart::saysWhenTheHistoryCannotBeRead() {
    QFile file(path());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(4096, 'q'));
    file.close();
    QFile::remove(path() + QStringLiteral("-wal"));
    QFile::remove(path() + QStringLiteral("-shm"));
    TrendChartWindow window(path());
    window.showSeries(QStringLiteral("demo"),
                      {QStringLiteral("www.example.com"), QStringLiteral("Today")}, Now);
    QVERIFY2(window.messageText().startsWith(QStringLiteral("The history cannot be read: ")),
             qPrintable(window.messageText()));
    QVERIFY(window.chart(0)->currentLine().empty());
    QVERIFY(!window.findChild<QWidget *>(QStringLiteral("ExportCsvButton"))->isEnabled());
}

int runTestTrendChart(int argc, char **argv) {
    TestTrendChart test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestTrendChart.moc"
