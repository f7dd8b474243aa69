#include "HistoryTests.h"
#include "TestClass.h"

#include "history/HistoryRecorder.h"
#include "report/ReportTreeModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr qint64 Now = 1800000000;

// A tree of two sites with two rows each; counters base + 10 * site + row.
void fill(ReportTreeModel &model, qint64 base) {
    fillTree(model, 2, base);
}

} // namespace

// The recorder writes on its own thread and answers with the trends; a file it cannot use
// switches it off once, and the report goes on.
class TestHistoryRecorder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void recordsAndAnswersWithTrends();
    void switchesOffOnceForADamagedFile();
    void recordsNothingWhileOff();

private:
    QString path() const { return m_folder->filePath(QStringLiteral("vantiro/history.sqlite")); }
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestHistoryRecorder::init() {
    m_folder = std::make_unique<QTemporaryDir>();
}

void TestHistoryRecorder::recordsAndAnswersWithTrends() {
    ReportTreeModel model;
    fill(model, 100);
    HistoryRecorder recorder(path());
    QSignalSpy recorded(&recorder, &HistoryRecorder::recorded);
    QSignalSpy trends(&recorder, &HistoryRecorder::trendsReady);
    recorder.record(model, QStringLiteral("demo"), Now - 86400);
    fill(model, 130);
    recorder.record(model, QStringLiteral("demo"), Now);
    QTRY_COMPARE(recorded.size(), 2);
    QCOMPARE(recorded.at(0).at(0).toInt(), 4);
    QCOMPARE(recorded.at(1).at(0).toInt(), 4);
    QCOMPARE(trends.size(), 2);
    const SharedTrendTable table = trends.at(1).at(0).value<SharedTrendTable>();
    QVERIFY(table);
    QCOMPARE(table->size(), size_t(2));
    QCOMPARE((*table)[1][1].change, std::optional<qint64>(30));
    QCOMPARE(queryValue(path(), QStringLiteral("SELECT COUNT(*) FROM samples")).toInt(), 8);

    // In the tree, a site shows its first row's trend.
    model.setTrends(table);
    const QModelIndex site = model.index(1, ReportTreeModel::TrendColumn);
    QCOMPARE(site.data(ReportTreeModel::TrendRole).value<RowTrend>(), (*table)[1][0]);
    QCOMPARE(model.index(1, ReportTreeModel::TrendColumn, model.index(1, 0))
                 .data(ReportTreeModel::TrendRole)
                 .value<RowTrend>(),
             (*table)[1][1]);
}

void TestHistoryRecorder::switchesOffOnceForADamagedFile() {
    QVERIFY(QDir().mkpath(QFileInfo(path()).absolutePath()));
    QFile file(path());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, '\x5a'));
    file.close();

    ReportTreeModel model;
    fill(model, 1);
    HistoryRecorder recorder(path());
    QSignalSpy off(&recorder, &HistoryRecorder::switchedOff);
    QSignalSpy recorded(&recorder, &HistoryRecorder::recorded);
    recorder.record(model, QStringLiteral("demo"), Now);
    QVERIFY(off.wait());
    QVERIFY2(off.at(0).at(0).toString().contains(QStringLiteral("not a database")),
             qPrintable(off.at(0).at(0).toString()));
    QVERIFY(recorder.isSwitchedOff());
    recorder.record(model, QStringLiteral("demo"), Now + 600);
    recorder.forget();
    QCOMPARE(off.size(), 1);
    QCOMPARE(recorded.size(), 0);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray(4096, '\x5a'));
}

void TestHistoryRecorder::recordsNothingWhileOff() {
    ReportTreeModel model;
    fill(model, 7);
    HistoryRecorder recorder(path());
    QSignalSpy recorded(&recorder, &HistoryRecorder::recorded);
    recorder.setEnabled(false);
    recorder.record(model, QStringLiteral("demo"), Now);
    recorder.setEnabled(true);
    recorder.record(model, QStringLiteral("demo"), Now + 600);
    QTRY_COMPARE(recorded.size(), 1);
    QCOMPARE(recorded.at(0).at(0).toInt(), 4); // the first record wrote nothing
    QCOMPARE(queryValue(path(), QStringLiteral("SELECT MIN(time) FROM samples")).toLongLong(),
             Now + 600);
}

VANTIRO_TEST_CLASS(TestHistoryRecorder)

#include "TestHistoryRecorder.moc"
