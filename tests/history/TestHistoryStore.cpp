#include "HistoryTests.h"
#include "TestClass.h"

#include "history/HistoryRetention.h"
#include "history/HistoryStore.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr qint64 Now = 1800000000; // a Friday in 2027, in UTC (the tests' time zone)
constexpr qint64 Minutes10 = 600;

const QStringList Sites{QStringLiteral("www.example.com"), QStringLiteral("shop.example.com")};
const QStringList Labels{QStringLiteral("Today"), QStringLiteral("Yesterday")};

qint64 countOf(const QString &path, const QString &where = QString()) {
    return queryValue(path, QStringLiteral("SELECT COUNT(*) FROM samples ") + where).toLongLong();
}

// Runs statements on path through a connection of the test's own.
void runSql(const QString &path, const QStringList &statements) {
    const QString name = QStringLiteral("test-setup");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        for (const QString &statement : statements)
            QVERIFY2(query.exec(statement), qPrintable(statement));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

class TestHistoryStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void writesOnlyChangedRows();
    void keepsTextsAndNumbers_data();
    void keepsTextsAndNumbers();
    void equalLabelsAreSeparateSeries();
    void remembersAcrossARestart();
    void thinsOldSamples();
    void trendsAgainstYesterday();
    void refusesDamagedFile();
    void failsOnLockedFile();
    void migratesTheFirstLayout();
    void refusesNewerLayout();
    void forgetsEverything();

private:
    QString path() const { return m_folder->filePath(QStringLiteral("history.sqlite")); }
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestHistoryStore::init() {
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

void TestHistoryStore::writesOnlyChangedRows() {
    HistoryStore store(path());
    QVERIFY2(store.open(), qPrintable(store.lastError()));
    QCOMPARE(store.write(snapshotOf(QStringLiteral("demo"), Now, Sites, Labels, 100)), 4);
    QCOMPARE(store.write(snapshotOf(QStringLiteral("demo"), Now + Minutes10, Sites, Labels, 100)),
             0);

    ReportSnapshot changed =
        snapshotOf(QStringLiteral("demo"), Now + 2 * Minutes10, Sites, Labels, 100);
    changed.sites[1].rows[0] =
        rowRecord(QStringLiteral("Today"), QStringLiteral("111"), QStringLiteral("110"),
                  QStringLiteral("110"), QStringLiteral("110"));
    QCOMPARE(store.write(changed), 1);
    QCOMPARE(countOf(path()), 5);
    QCOMPARE(countOf(path(), QStringLiteral("WHERE time = %1").arg(Now + 2 * Minutes10)), 1);
    // Another account keeps its own series.
    QCOMPARE(store.write(snapshotOf(QStringLiteral("other"), Now, Sites, Labels, 100)), 4);
    QCOMPARE(queryValue(path(), QStringLiteral("SELECT COUNT(*) FROM series")).toInt(), 8);
}

void TestHistoryStore::keepsTextsAndNumbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("storedNumber");
    QTest::addColumn<QVariant>("storedText");
    const QVariant none(QMetaType(QMetaType::QString));
    QTest::newRow("plain") << QStringLiteral("1234") << QVariant(1234) << none;
    QTest::newRow("zero") << QStringLiteral("0") << QVariant(0) << none;
    QTest::newRow("grouped") << QStringLiteral("1,234") << QVariant(1234)
                             << QVariant(QStringLiteral("1,234"));
    QTest::newRow("leading zero") << QStringLiteral("007") << QVariant(7)
                                  << QVariant(QStringLiteral("007"));
    QTest::newRow("not a number") << QStringLiteral("n/a")
                                  << QVariant(QMetaType(QMetaType::LongLong))
                                  << QVariant(QStringLiteral("n/a"));
    QTest::newRow("empty") << QString() << QVariant(QMetaType(QMetaType::LongLong))
                           << QVariant(QString());
}

void TestHistoryStore::keepsTextsAndNumbers() {
    QFETCH(QString, text);
    QFETCH(QVariant, storedNumber);
    QFETCH(QVariant, storedText);
    HistoryStore store(path());
    QVERIFY(store.open());
    ReportSnapshot snapshot;
    snapshot.account = QStringLiteral("demo");
    snapshot.time = Now;
    snapshot.sites.push_back(
        {QStringLiteral("www.example.com"),
         {rowRecord(QStringLiteral("Today"), text, text, text, QStringLiteral("5"))}});
    QCOMPARE(store.write(snapshot), 1);

    const QVariant number = queryValue(path(), QStringLiteral("SELECT n1 FROM samples"));
    QCOMPARE(number.isNull(), storedNumber.isNull());
    if (!storedNumber.isNull())
        QCOMPARE(number.toLongLong(), storedNumber.toLongLong());
    const QVariant kept = queryValue(path(), QStringLiteral("SELECT t1 FROM samples"));
    QCOMPARE(kept.isNull(), storedText.isNull());
    if (!storedText.isNull())
        QCOMPARE(kept.toString(), storedText.toString());

    // Read back, the texts are the ones received.
    const auto samples = store.samples(QStringLiteral("demo"), QStringLiteral("www.example.com"),
                                       QStringLiteral("Today"), Now - 1, Now);
    QVERIFY(samples);
    QCOMPARE(samples->size(), size_t(1));
    QCOMPARE(samples->front().texts[0], text);
    QCOMPARE(samples->front().texts[3], QStringLiteral("5"));
}

void TestHistoryStore::equalLabelsAreSeparateSeries() {
    HistoryStore store(path());
    QVERIFY(store.open());
    ReportSnapshot snapshot = snapshotOf(QStringLiteral("demo"), Now, {QStringLiteral("a.example")},
                                         {QStringLiteral("Page"), QStringLiteral("Page")}, 1);
    QCOMPARE(store.write(snapshot), 2);
    snapshot.time += Minutes10;
    QCOMPARE(store.write(snapshot), 0); // neither row counts as a change of the other
    QCOMPARE(queryValue(path(), QStringLiteral("SELECT COUNT(*) FROM series")).toInt(), 2);
}

void TestHistoryStore::remembersAcrossARestart() {
    {
        HistoryStore store(path());
        QVERIFY(store.open());
        QCOMPARE(store.write(snapshotOf(QStringLiteral("demo"), Now, Sites, Labels, 100)), 4);
    }
    HistoryStore store(path());
    QVERIFY(store.open());
    QCOMPARE(store.write(snapshotOf(QStringLiteral("demo"), Now + Minutes10, Sites, Labels, 100)),
             0);
    QCOMPARE(
        store.write(snapshotOf(QStringLiteral("demo"), Now + 2 * Minutes10, Sites, Labels, 101)),
        4);
    QCOMPARE(countOf(path()), 8);
}

// Every 10 minutes for 100 days, each sample a change: afterwards the last 3 days keep every
// sample, the hours before them up to 90 days the last of each hour, and older days the last
// of each day. Samples older than 3 years go.
void TestHistoryStore::thinsOldSamples() {
    HistoryStore store(path());
    QVERIFY(store.open());
    const qint64 start = Now - 100 * HistoryRetention::Day;
    qint64 value = 0;
    for (qint64 time = start; time <= Now; time += Minutes10) {
        const QStringList one{QStringLiteral("www.example.com")};
        QCOMPARE(store.write(snapshotOf(QStringLiteral("demo"), time, one,
                                        {QStringLiteral("Today")}, ++value)),
                 1);
    }
    // A sample from four years ago, written late.
    QCOMPARE(
        store.write(snapshotOf(QStringLiteral("demo"), Now - 4 * 365 * HistoryRetention::Day,
                               {QStringLiteral("old.example.com")}, {QStringLiteral("Today")}, 1)),
        1);
    QVERIFY(store.compact(Now, 0, true));

    const qint64 fullFrom = Now - 3 * HistoryRetention::Day;
    const qint64 hourlyFrom = Now - 90 * HistoryRetention::Day;
    QCOMPARE(countOf(path(), QStringLiteral("WHERE time >= %1").arg(fullFrom)), 3 * 144 + 1);
    QCOMPARE(
        countOf(path(),
                QStringLiteral("WHERE time >= %1 AND time < %2").arg(hourlyFrom).arg(fullFrom)),
        87 * 24);
    // Ten days back from 08:00: eleven days, the last of them up to 08:00.
    QCOMPARE(countOf(path(), QStringLiteral("WHERE time < %1").arg(hourlyFrom)), 11);
    // What is kept of an hour is its last sample: the counters at the hour's end.
    QCOMPARE(
        countOf(path(), QStringLiteral("WHERE time >= %1 AND time < %2 AND time % 3600 != 3000")
                            .arg(hourlyFrom)
                            .arg(fullFrom)),
        0);
    QCOMPARE(countOf(path(), QStringLiteral("WHERE time < %1 AND time % 86400 != 85800")
                                 .arg(hourlyFrom - 8 * HistoryRetention::Hour)),
             0);
    // A pass that is not due changes nothing. An hour later, the hour that left the last 3
    // days keeps one of its 6 samples, and the day that left the 90 days one of its 2.
    const qint64 before = countOf(path());
    QVERIFY(store.compact(Now + 60, 0));
    QCOMPARE(countOf(path()), before);
    QVERIFY(store.compact(Now + HistoryRetention::Hour, 0));
    QCOMPARE(countOf(path()), before - 6);
}

void TestHistoryStore::trendsAgainstYesterday() {
    HistoryStore store(path());
    QVERIFY(store.open());
    const QStringList one{QStringLiteral("www.example.com")};
    const QStringList rows{QStringLiteral("Today"), QStringLiteral("New")};
    // Yesterday at this time 40, now 55; the row "New" has no past.
    QCOMPARE(store.write(snapshotOf(QStringLiteral("demo"), Now - HistoryRetention::Day - 300, one,
                                    {QStringLiteral("Today")}, 40)),
             1);
    QCOMPARE(store.write(snapshotOf(QStringLiteral("demo"), Now - 12 * HistoryRetention::Hour, one,
                                    {QStringLiteral("Today")}, 10)),
             1);
    ReportSnapshot now = snapshotOf(QStringLiteral("demo"), Now, one, rows, 55);
    QCOMPARE(store.write(now), 2);

    const auto trends = store.trends(now, Now);
    QVERIFY(trends);
    QCOMPARE(trends->size(), size_t(1));
    const RowTrend &today = (*trends)[0][0];
    QCOMPARE(today.change, std::optional<qint64>(15));
    QCOMPARE(today.points.size(), 25);
    QCOMPARE(today.points.front(), 40.0);
    QCOMPARE(today.points[12], 10.0);
    QCOMPARE(today.points.back(), 55.0);
    const RowTrend &fresh = (*trends)[0][1];
    QCOMPARE(fresh.change, std::nullopt);
    QCOMPARE(fresh.points, QList<double>{56.0});
}

void TestHistoryStore::refusesDamagedFile() {
    QFile file(path());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(8192, 'x'));
    file.close();
    HistoryStore store(path());
    QVERIFY(!store.open());
    QVERIFY2(store.lastError().contains(QStringLiteral("not a database")),
             qPrintable(store.lastError()));
    QCOMPARE(store.write(snapshotOf(QStringLiteral("demo"), Now, Sites, Labels, 1)), -1);
    // The file is left as it was.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray(8192, 'x'));
}

void TestHistoryStore::failsOnLockedFile() {
    {
        HistoryStore store(path());
        QVERIFY(store.open());
    }
    // Another program holds the file's write lock.
    const QString name = QStringLiteral("test-lock");
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        other.setDatabaseName(path());
        QVERIFY(other.open());
        QSqlQuery lock(other);
        QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));

        HistoryStore store(path(), 50);
        const bool opened = store.open();
        if (opened)
            QCOMPARE(store.write(snapshotOf(QStringLiteral("demo"), Now, Sites, Labels, 1)), -1);
        QVERIFY2(store.lastError().contains(QStringLiteral("locked")),
                 qPrintable(store.lastError()));
        QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
        other.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void TestHistoryStore::migratesTheFirstLayout() {
    runSql(
        path(),
        {QStringLiteral("CREATE TABLE series(id INTEGER PRIMARY KEY, account TEXT NOT NULL, "
                        "site TEXT NOT NULL, label TEXT NOT NULL, UNIQUE(account, site, label))"),
         QStringLiteral("CREATE TABLE samples(series INTEGER NOT NULL, time INTEGER NOT NULL, "
                        "t1 TEXT, t2 TEXT, t3 TEXT, t4 TEXT, PRIMARY KEY(series, time)) "
                        "WITHOUT ROWID"),
         QStringLiteral("CREATE TABLE meta(key TEXT PRIMARY KEY, value)"),
         QStringLiteral("INSERT INTO series VALUES(1, 'demo', 'www.example.com', 'Today')"),
         QStringLiteral("INSERT INTO samples VALUES(1, %1, '12', '1,200', '012', 'x')").arg(Now),
         QStringLiteral("PRAGMA user_version=1")});
    HistoryStore store(path());
    QVERIFY2(store.open(), qPrintable(store.lastError()));
    QCOMPARE(queryValue(path(), QStringLiteral("PRAGMA user_version")).toInt(),
             HistoryStore::SchemaVersion);
    QCOMPARE(queryValue(path(), QStringLiteral("SELECT n1 FROM samples")).toLongLong(), 12);
    QVERIFY(queryValue(path(), QStringLiteral("SELECT t1 FROM samples")).isNull());
    const auto samples = store.samples(QStringLiteral("demo"), QStringLiteral("www.example.com"),
                                       QStringLiteral("Today"), Now, Now);
    QVERIFY(samples);
    QCOMPARE(samples->size(), size_t(1));
    QCOMPARE(samples->front().texts,
             (std::array<QString, 4>{QStringLiteral("12"), QStringLiteral("1,200"),
                                     QStringLiteral("012"), QStringLiteral("x")}));
    // The series goes on: the same counters are no change.
    ReportSnapshot same;
    same.account = QStringLiteral("demo");
    same.time = Now + Minutes10;
    same.sites.push_back(
        {QStringLiteral("www.example.com"),
         {rowRecord(QStringLiteral("Today"), QStringLiteral("12"), QStringLiteral("1,200"),
                    QStringLiteral("012"), QStringLiteral("x"))}});
    QCOMPARE(store.write(same), 0);
}

void TestHistoryStore::refusesNewerLayout() {
    runSql(path(), {QStringLiteral("PRAGMA user_version=%1").arg(HistoryStore::SchemaVersion + 1)});
    HistoryStore store(path());
    QVERIFY(!store.open());
    QVERIFY2(store.lastError().contains(QStringLiteral("newer version")),
             qPrintable(store.lastError()));
    QCOMPARE(queryValue(path(), QStringLiteral("PRAGMA user_version")).toInt(),
             HistoryStore::SchemaVersion + 1);
}

void TestHistoryStore::forgetsEverything() {
    HistoryStore store(path());
    QVERIFY(store.open());
    QCOMPARE(store.write(snapshotOf(QStringLiteral("demo"), Now, Sites, Labels, 100)), 4);
    QVERIFY(store.forget());
    QCOMPARE(countOf(path()), 0);
    QCOMPARE(queryValue(path(), QStringLiteral("SELECT COUNT(*) FROM series")).toInt(), 0);
    // The next report starts the series again.
    QCOMPARE(store.write(snapshotOf(QStringLiteral("demo"), Now + Minutes10, Sites, Labels, 100)),
             4);
}

VANTIRO_TEST_CLASS(TestHistoryStore)

#include "TestHistoryStore.moc"
