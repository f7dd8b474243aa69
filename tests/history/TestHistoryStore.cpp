#include "HistoryTests.h"
#include "TestClass.h"

#include "history/HistoryBuckets.h"
#include "history/HistoryRetention.h"
#include "history/HistoryStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <sys/stat.h>

namespace {

// The time is exactly 08:00, a multiple of both 3600 and 600. The counts in thinsOldSamples() rest
// on this, so another value here changes the numbers expected there.
constexpr qint64 Now = 1800000000; // a Friday in 2027, in UTC (the tests' time zone)
constexpr qint64 Minutes10 = 600;

const QStringList Sites{QStringLiteral("www.example.com"), QStringLiteral("shop.example.com")};
const QStringList Labels{QStringLiteral("Today"), QStringLiteral("Yesterday")};
const HistorySeriesKey TodayOfWww{QStringLiteral("www.example.com"), QStringLiteral("Today")};

// Counts the samples in the file, all of them without a condition; where has to be a complete
// WHERE clause, as it is appended to the statement as it stands.
qint64 countOf(const QString &path, const QString &where = QString()) {
    return queryValue(path, QStringLiteral("SELECT COUNT(*) FROM samples ") + where).toLongLong();
}

// Runs statements on path through a connection of the test's own.
QByteArray fileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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
    void memoryStaysWithinOneReport();
    void keepsTextsAndNumbers_data();
    void keepsTextsAndNumbers();
    void everyRowKeepsItsOwnSeries_data();
    void everyRowKeepsItsOwnSeries();
    void remembersAcrossARestart();
    void thinsOldSamples();
    void trendsAgainstYesterday();
    void toldWhatKindOfFailure_data();
    void toldWhatKindOfFailure();
    void failsOnLockedFile();
    void migratesTheFirstLayout();
    void forgetsEverything();
    void filesAreTheOwnersAlone_data();
    void filesAreTheOwnersAlone();
    void migratesTheSecondLayout();
    void clockChangesLoseNothing_data();
    void clockChangesLoseNothing();
    void keepsEachLocalDaysLastSample_data();
    void keepsEachLocalDaysLastSample();

private:
    QString path() const { return m_folder->filePath(QStringLiteral("history.sqlite")); }
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestHistoryStore::init() {
    // Assigning the new folder destroys the previous QTemporaryDir, which removes its directory
    // with the files of the test before.
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

void TestHistoryStore::writesOnlyChangedRows() {
    HistoryStore store(path());
    QVERIFY2(store.open(), qPrintable(store.lastError()));
    // write() returns the number of samples it added: 4 for rows not seen before, then 0 for the
    // same counters ten minutes later.
    QCOMPARE(store.write(snapshotOf(QStringLiteral("demo"), Now, Sites, Labels, 100)), 4);
    QCOMPARE(store.write(snapshotOf(QStringLiteral("demo"), Now + Minutes10, Sites, Labels, 100)),
             0);

    ReportSnapshot changed =
        snapshotOf(QStringLiteral("demo"), Now + 2 * Minutes10, Sites, Labels, 100);
    changed.sites[1].rows[0] =
        rowRecord(QStringLiteral("Today"), QStringLiteral("111"), QStringLiteral("110"),
                  QStringLiteral("110"), QStringLiteral("110"));
    // One row of four differs from its last sample, so one sample is added and the file holds 4 +
    // 0 + 1 = 5.
    QCOMPARE(store.write(changed), 1);
    QCOMPARE(countOf(path()), 5);
    QCOMPARE(countOf(path(), QStringLiteral("WHERE time = %1").arg(Now + 2 * Minutes10)), 1);
    // Another account keeps its own series.
    QCOMPARE(store.write(snapshotOf(QStringLiteral("other"), Now, Sites, Labels, 100)), 4);
    // The account is part of what identifies a series: four for demo and four for other, although
    // sites and labels are the same.
    QCOMPARE(queryValue(path(), QStringLiteral("SELECT COUNT(*) FROM series")).toInt(), 8);
}

// Each row gives a counter's text and what the file should hold for it. The number is stored where
// the text has one; the text is stored as well only where the number alone would not give it back,
// as 7 would not give back "007".
void TestHistoryStore::keepsTextsAndNumbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("storedNumber");
    QTest::addColumn<QVariant>("storedText");
    // A variant with a type but no value is null and stands for SQL NULL here. QVariant(QString())
    // is not null in Qt 6, so the "empty" row below expects a stored empty text, not NULL.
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
    const auto samples = store.samples(QStringLiteral("demo"), TodayOfWww, Now - 1, Now);
    QVERIFY(samples);
    QCOMPARE(samples->size(), size_t(1));
    QCOMPARE(samples->front().texts[0], text);
    QCOMPARE(samples->front().texts[3], QStringLiteral("5"));
}

void TestHistoryStore::everyRowKeepsItsOwnSeries_data() {
    QTest::addColumn<QStringList>("sites");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("two sites of one name")
        << QStringList{QStringLiteral("a.example"), QStringLiteral("a.example")}
        << QStringList{QStringLiteral("Today")};
    QTest::newRow("a label repeated in a site")
        << QStringList{QStringLiteral("a.example")}
        << QStringList{QStringLiteral("Page"), QStringLiteral("Page")};
    QTest::newRow("a label like a numbered twin")
        << QStringList{QStringLiteral("a.example")}
        << QStringList{QStringLiteral("Today"), QStringLiteral("Today"),
                       QStringLiteral("Today \u21162")};
    QTest::newRow("all of them") << QStringList{QStringLiteral("a.example"),
                                                QStringLiteral("b.example"),
                                                QStringLiteral("a.example")}
                                 << QStringList{QStringLiteral("Today \u21162"),
                                                QStringLiteral("Today"), QStringLiteral("Today")};
}

// Every row's counters differ (base + 10 * site + row): each trend and each chart series must
// show its own row's numbers, and a report repeated the next day writes nothing.
void TestHistoryStore::everyRowKeepsItsOwnSeries() {
    QFETCH(QStringList, sites);
    QFETCH(QStringList, labels);
    HistoryStore store(path());
    QVERIFY(store.open());
    const ReportSnapshot yesterday =
        snapshotOf(QStringLiteral("demo"), Now - HistoryRetention::Day, sites, labels, 100);
    const ReportSnapshot today = snapshotOf(QStringLiteral("demo"), Now, sites, labels, 1000);
    const int rows = int(sites.size() * labels.size());
    QCOMPARE(store.write(yesterday), rows);
    QCOMPARE(store.write(today), rows);
    QCOMPARE(queryValue(path(), QStringLiteral("SELECT COUNT(*) FROM series")).toInt(), rows);

    const auto trends = store.trends(today, Now);
    QVERIFY(trends);
    const auto keys = HistoryStore::keysOf(today);
    for (qsizetype s = 0; s < sites.size(); ++s) {
        for (qsizetype r = 0; r < labels.size(); ++r) {
            const qint64 own = 10 * s + r;
            const RowTrend &trend = (*trends)[size_t(s)][size_t(r)];
            QCOMPARE(trend.points.front(), double(100 + own));
            QCOMPARE(trend.points.back(), double(1000 + own));
            const auto samples = store.samples(QStringLiteral("demo"), keys[size_t(s)][size_t(r)],
                                               Now - HistoryRetention::Day, Now);
            QVERIFY(samples);
            QCOMPARE(samples->size(), size_t(2));
            QCOMPARE(samples->back().numbers[0], std::optional<qint64>(1000 + own));
        }
    }
    ReportSnapshot again = today;
    again.time += 600;
    QCOMPARE(store.write(again), 0);
}

void TestHistoryStore::remembersAcrossARestart() {
    {
        HistoryStore store(path());
        QVERIFY(store.open());
        QCOMPARE(store.write(snapshotOf(QStringLiteral("demo"), Now, Sites, Labels, 100)), 4);
    }
    // This store has seen no report yet, so it can only know the last counters from the file. The
    // 0 below shows that it does.
    HistoryStore store(path());
    QVERIFY(store.open());
    QCOMPARE(store.write(snapshotOf(QStringLiteral("demo"), Now + Minutes10, Sites, Labels, 100)),
             0);
    // Counters from 101 instead of 100 change all four rows, which brings the file to 4 + 0 + 4 =
    // 8 samples.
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
    // Retention measures from a day before the newest report (one a day ahead is accepted):
    // a report a day on, with the same counters, makes that Now.
    QCOMPARE(store.write(snapshotOf(QStringLiteral("demo"), Now + HistoryRetention::Day,
                                    {QStringLiteral("www.example.com")}, {QStringLiteral("Today")},
                                    value)),
             0);
    QVERIFY(store.compact(true));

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
    const auto reportAt = [&](qint64 time) {
        return store.write(snapshotOf(QStringLiteral("demo"), time + HistoryRetention::Day,
                                      {QStringLiteral("www.example.com")},
                                      {QStringLiteral("Today")}, value));
    };
    QCOMPARE(reportAt(Now + 60), 0);
    QVERIFY(store.compact());
    QCOMPARE(countOf(path()), before);
    // An hour later the day that left the 90 days keeps one of its 2 samples; the hour that
    // left the last 3 days waits in the head, which goes into the archive once a day.
    QCOMPARE(reportAt(Now + HistoryRetention::Hour), 0);
    QVERIFY(store.compact());
    QCOMPARE(countOf(path()), before - 1);
    // A day and an hour later, the hours that left the last 3 days are thinned to one each.
    const qint64 later = Now + HistoryRetention::Day + HistoryRetention::Hour;
    QCOMPARE(reportAt(later), 0);
    QVERIFY(store.compact());
    const qint64 laterFullFrom = later - 3 * HistoryRetention::Day;
    const qint64 laterHourlyFrom = later - 90 * HistoryRetention::Day;
    QCOMPARE(countOf(path(), QStringLiteral("WHERE time >= %1").arg(laterFullFrom)), 47 * 6 + 1);
    QCOMPARE(countOf(path(), QStringLiteral("WHERE time >= %1 AND time < %2")
                                 .arg(laterHourlyFrom)
                                 .arg(laterFullFrom)),
             87 * 24);
}

// The past sample lies 300 seconds before the 24-hour mark, so it is the value in force at that
// mark rather than one taken at it.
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
    // The change is measured against the value a day ago, 55 - 40 = 15, not against the latest
    // earlier sample, which would give 55 - 10 = 45.
    QCOMPARE(today.change, std::optional<qint64>(15));
    // One point an hour over 24 hours, with both ends, makes 25. Point 12 is 12 hours back,
    // exactly when the 10 was written.
    QCOMPARE(today.points.size(), 25);
    QCOMPARE(today.points.front(), 40.0);
    QCOMPARE(today.points[12], 10.0);
    QCOMPARE(today.points.back(), 55.0);
    const RowTrend &fresh = (*trends)[0][1];
    QCOMPARE(fresh.change, std::nullopt);
    // The second row's counter is 55 + 1 = 56. Without a past there is no change at all, which
    // differs from a change of 0, and the line is a single point.
    QCOMPARE(fresh.points, QList<double>{56.0});
}

void TestHistoryStore::toldWhatKindOfFailure_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("reason");
    QTest::newRow("damaged") << QStringLiteral("damaged") << int(HistoryStore::Failure::Damaged)
                             << QStringLiteral("not a database");
    QTest::newRow("another program's database")
        << QStringLiteral("foreign") << int(HistoryStore::Failure::Damaged)
        << QStringLiteral("another program's database");
    QTest::newRow("newer layout") << QStringLiteral("newer") << int(HistoryStore::Failure::Refused)
                                  << QStringLiteral("newer version (layout 4)");
    QTest::newRow("symbolic link") << QStringLiteral("link") << int(HistoryStore::Failure::Refused)
                                   << QStringLiteral("is a symbolic link");
}

// The store says what kind of failure it met (what the history's thread does about it is
// TestHistoryRecorder's) and leaves the file as it found it.
void TestHistoryStore::toldWhatKindOfFailure() {
    QFETCH(QString, file);
    QFETCH(int, failure);
    QFETCH(QString, reason);
    const QString target = m_folder->filePath(QStringLiteral("elsewhere.sqlite"));
    if (file == QStringLiteral("damaged")) {
        QFile junk(path());
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(8192, 'x'));
    } else if (file == QStringLiteral("foreign")) {
        runSql(path(), {QStringLiteral("CREATE TABLE contacts(name TEXT)")});
    } else if (file == QStringLiteral("newer")) {
        runSql(path(), {QStringLiteral("PRAGMA user_version=4")});
    } else {
        QFile junk(target);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("someone else's");
        junk.close();
        QVERIFY(QFile::link(target, path()));
    }
    const QByteArray before = fileBytes(path());
    HistoryStore store(path());
    QVERIFY(!store.open());
    QCOMPARE(int(store.failure()), failure);
    QVERIFY2(store.lastError().contains(reason), qPrintable(store.lastError()));
    QCOMPARE(store.write(snapshotOf(QStringLiteral("demo"), Now, Sites, Labels, 1)), -1);
    QCOMPARE(fileBytes(path()), before);
    if (file == QStringLiteral("link"))
        QCOMPARE(fileBytes(target), QByteArray("someone else's"));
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
        QCOMPARE(store.failure(), HistoryStore::Failure::Passing);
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
    const auto samples = store.samples(QStringLiteral("demo"), TodayOfWww, Now, Now);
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

void TestHistoryStore::forgetsEverything() {
    HistoryStore store(path());
    QVERIFY(store.open());
    QCOMPARE(store.write(snapshotOf(QStringLiteral("demo"), Now, Sites, Labels, 100)), 4);
    // Forgetting has to clear the remembered last counters along with the tables. Otherwise the
    // same counters would count as unchanged below and give 0 instead of 4.
    QVERIFY(store.forget());
    QCOMPARE(countOf(path()), 0);
    QCOMPARE(queryValue(path(), QStringLiteral("SELECT COUNT(*) FROM series")).toInt(), 0);
    // The next report starts the series again.
    QCOMPARE(store.write(snapshotOf(QStringLiteral("demo"), Now + Minutes10, Sites, Labels, 100)),
             4);
}

void TestHistoryStore::filesAreTheOwnersAlone_data() {
    QTest::addColumn<bool>("olderRunsFiles");
    QTest::newRow("a new history") << false;
    QTest::newRow("an older run's files, open to all") << true;
}

// Under a umask that lets everyone read, the folder, the database and every file SQLite adds
// beside it are the owner's alone.
void TestHistoryStore::filesAreTheOwnersAlone() {
    QFETCH(bool, olderRunsFiles);
    const QString folder = m_folder->filePath(QStringLiteral("vantiro"));
    const QString file = folder + QStringLiteral("/history.sqlite");
    if (olderRunsFiles) {
        QVERIFY(QDir().mkpath(folder));
        runSql(file,
               {QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("CREATE TABLE t(x)")});
        for (const QString &name : {file, file + QStringLiteral("-wal")})
            if (QFile::exists(name))
                QVERIFY(::chmod(QFile::encodeName(name).constData(), 0644) == 0);
        runSql(file, {QStringLiteral("DROP TABLE t")});
    }
    const mode_t umaskBefore = ::umask(022);
    HistoryStore store(file);
    const bool opened = store.open();
    const int written = store.write(snapshotOf(QStringLiteral("demo"), Now, Sites, Labels, 1));
    ::umask(umaskBefore);
    QVERIFY2(opened, qPrintable(store.lastError()));
    QCOMPARE(written, 4);
    const auto modeOf = [](const QString &name) {
        struct stat info {};
        return ::stat(QFile::encodeName(name).constData(), &info) == 0 ? info.st_mode & 0777
                                                                       : 01000;
    };
    if (!olderRunsFiles)
        QCOMPARE(modeOf(folder), mode_t(0700));
    QStringList names{file};
    for (const QString &suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")})
        names << file + suffix;
    for (const QString &name : names)
        QVERIFY2(modeOf(name) == 0600, qPrintable(name + QString::number(modeOf(name), 8)));
}

void TestHistoryStore::migratesTheSecondLayout() {
    runSql(
        path(),
        {QStringLiteral("CREATE TABLE series(id INTEGER PRIMARY KEY, account TEXT NOT NULL, "
                        "site TEXT NOT NULL, label TEXT NOT NULL, UNIQUE(account, site, label))"),
         QStringLiteral("CREATE TABLE samples(series INTEGER NOT NULL, time INTEGER NOT NULL, "
                        "t1 TEXT, t2 TEXT, t3 TEXT, t4 TEXT, n1 INTEGER, n2 INTEGER, n3 INTEGER, "
                        "n4 INTEGER, PRIMARY KEY(series, time)) WITHOUT ROWID"),
         QStringLiteral("CREATE TABLE meta(key TEXT PRIMARY KEY, value)"),
         QStringLiteral("INSERT INTO series VALUES(1, 'demo', 'www.example.com', 'Today'), "
                        "(2, 'demo', 'www.example.com', 'Today \u21162'), "
                        "(3, 'demo', 'www.example.com', 'Week \u211601')"),
         QStringLiteral("INSERT INTO samples(series, time, n1, n2, n3, n4) VALUES "
                        "(1, %1, 1, 1, 1, 1), (1, %2, 2, 2, 2, 2), (2, %1, 7, 7, 7, 7), "
                        "(3, %2, 9, 9, 9, 9)")
             .arg(Now - Minutes10)
             .arg(Now),
         QStringLiteral("PRAGMA user_version=2")});
    HistoryStore store(path());
    QVERIFY2(store.open(), qPrintable(store.lastError()));
    QCOMPARE(queryValue(path(), QStringLiteral("PRAGMA user_version")).toInt(),
             HistoryStore::SchemaVersion);
    QCOMPARE(countOf(path()), 4);
    QCOMPARE(store.newestAccepted(), std::optional<qint64>(Now));
    // The second "Today" row goes on in its series: its counters are no change.
    ReportSnapshot same;
    same.account = QStringLiteral("demo");
    same.time = Now + Minutes10;
    const QString two = QStringLiteral("2");
    const QString seven = QStringLiteral("7");
    const QString nine = QStringLiteral("9");
    same.sites.push_back({QStringLiteral("www.example.com"),
                          {rowRecord(QStringLiteral("Today"), two, two, two, two),
                           rowRecord(QStringLiteral("Today"), seven, seven, seven, seven),
                           rowRecord(QStringLiteral("Week \u211601"), nine, nine, nine, nine)}});
    QCOMPARE(store.write(same), 0);
    const auto second = store.samples(
        QStringLiteral("demo"),
        HistorySeriesKey{QStringLiteral("www.example.com"), QStringLiteral("Today"), 1, 2}, 0, Now);
    QVERIFY(second);
    QCOMPARE(second->size(), size_t(1));
    QCOMPARE(second->front().numbers[0], std::optional<qint64>(7));
}

namespace {

// Report times of the right clock: every 10 minutes (and 7 seconds, so that no report of a
// clock off by whole hours lands on another's second) for five days up to Now.
std::vector<qint64> rightClock() {
    std::vector<qint64> times;
    for (qint64 time = Now - 5 * HistoryRetention::Day + 7; time <= Now; time += Minutes10)
        times.push_back(time);
    return times;
}

ReportSnapshot countingReport(qint64 time, qint64 value) {
    return snapshotOf(QStringLiteral("demo"), time, {QStringLiteral("www.example.com")},
                      {QStringLiteral("Today")}, value);
}

} // namespace

void TestHistoryStore::clockChangesLoseNothing_data() {
    QTest::addColumn<qint64>("offBy");
    QTest::addColumn<QString>("zoneAfter");
    QTest::addColumn<int>("held");
    const qint64 day = HistoryRetention::Day;
    QTest::newRow("a year ahead") << 365 * day << QString() << 6;
    QTest::newRow("four years ahead") << 4 * 365 * day << QString() << 6;
    QTest::newRow("a day ahead") << day << QString() << 6;
    QTest::newRow("two days ahead") << 2 * day << QString() << 6;
    // The last report of the clock set back comes after the newest: it is accepted.
    QTest::newRow("back an hour") << -HistoryRetention::Hour << QString() << 5;
    QTest::newRow("back a week") << -7 * day << QString() << 6;
    QTest::newRow("time-zone change") << qint64(0) << QStringLiteral("America/New_York") << 0;
}

// Five days of reports, each a change, with a compaction after each as the history's thread
// does; near the end, six reports come from a clock that is off, then the right clock goes on.
// Whatever the rules keep under the right clock is still there: every sample of the last
// three days before the day of tolerance, one sample in every local hour before them. The
// wrong clock's samples are kept, marked as held.
void TestHistoryStore::clockChangesLoseNothing() {
    QFETCH(qint64, offBy);
    QFETCH(QString, zoneAfter);
    QFETCH(int, held);
    HistoryStore store(path());
    store.setTimeZone(QTimeZone("Europe/Berlin"));
    QVERIFY(store.open());
    const std::vector<qint64> times = rightClock();
    const size_t wrongFrom = times.size() - 20;
    const size_t wrongTo = wrongFrom + 6;
    std::vector<qint64> wrongTimes;
    qint64 value = 0;
    for (size_t i = 0; i < times.size(); ++i) {
        const bool wrong = i >= wrongFrom && i < wrongTo;
        // A clock set wrong by hand is off by a few seconds more.
        const qint64 time = wrong ? times[i] + offBy + 3 : times[i];
        if (wrong)
            wrongTimes.push_back(time);
        if (i == wrongFrom && !zoneAfter.isEmpty())
            store.setTimeZone(QTimeZone(zoneAfter.toLatin1()));
        QCOMPARE(store.write(countingReport(time, ++value)), 1);
        QVERIFY2(store.compact(), qPrintable(store.lastError()));
    }
    const auto kept =
        store.samples(QStringLiteral("demo"), TodayOfWww, 0, Now + 5 * 365 * HistoryRetention::Day);
    QVERIFY(kept);
    QSet<qint64> keptTimes;
    for (const HistorySample &sample : *kept)
        keptTimes.insert(sample.time);

    const qint64 trusted = Now - HistoryRetention::Day;
    const qint64 fullFrom = trusted - HistoryRetention::FullDays * HistoryRetention::Day;
    HistoryBuckets buckets(QTimeZone(zoneAfter.isEmpty() ? "Europe/Berlin" : zoneAfter.toLatin1()));
    QSet<qint64> hoursKept;
    for (const qint64 time : keptTimes)
        hoursKept.insert(buckets.hourOf(time));
    for (size_t i = 0; i < times.size(); ++i) {
        if (i >= wrongFrom && i < wrongTo)
            continue;
        if (times[i] >= fullFrom)
            QVERIFY2(keptTimes.contains(times[i]), qPrintable(QString::number(times[i])));
        else
            QVERIFY2(hoursKept.contains(buckets.hourOf(times[i])),
                     qPrintable(QString::number(times[i])));
    }
    for (const qint64 time : wrongTimes)
        QVERIFY2(keptTimes.contains(time), qPrintable(QString::number(time)));
    QCOMPARE(
        queryValue(path(), QStringLiteral("SELECT COUNT(*) FROM samples WHERE held = 1")).toInt(),
        held);
}

void TestHistoryStore::keepsEachLocalDaysLastSample_data() {
    QTest::addColumn<QDateTime>("change");
    const QTimeZone berlin("Europe/Berlin");
    QTest::newRow("to summer time") << QDateTime(QDate(2027, 3, 28), QTime(12, 0), berlin);
    QTest::newRow("to winter time") << QDateTime(QDate(2027, 10, 31), QTime(12, 0), berlin);
}

// Ten days of reports every 20 minutes around a change of summer time in Berlin, then a report a
// day for 92 days: the days around the change are thinned to one sample each, and that is the
// local day's last (23:40), on both sides of the change.
void TestHistoryStore::keepsEachLocalDaysLastSample() {
    QFETCH(QDateTime, change);
    const QTimeZone berlin("Europe/Berlin");
    HistoryStore store(path());
    store.setTimeZone(berlin);
    QVERIFY(store.open());
    const qint64 from =
        QDateTime(change.date().addDays(-5), QTime(0, 0), berlin).toSecsSinceEpoch();
    const qint64 to = QDateTime(change.date().addDays(5), QTime(0, 0), berlin).toSecsSinceEpoch();
    qint64 value = 0;
    for (qint64 time = from; time < to; time += 1200)
        QCOMPARE(store.write(countingReport(time, ++value)), 1);
    for (qint64 time = to; time < to + 92 * HistoryRetention::Day; time += HistoryRetention::Day)
        QCOMPARE(store.write(countingReport(time, value)), 0);
    QVERIFY(store.compact(true));
    const auto kept = store.samples(QStringLiteral("demo"), TodayOfWww, from, to - 1);
    QVERIFY(kept);
    QStringList times;
    for (const HistorySample &sample : *kept)
        times << QDateTime::fromSecsSinceEpoch(sample.time, berlin)
                     .toString(QStringLiteral("dd HH:mm"));
    QCOMPARE(kept->size(), size_t(10));
    for (const QString &time : times)
        QVERIFY2(time.endsWith(QStringLiteral("23:40")), qPrintable(times.join(u' ')));
}

// A service that names every site anew in every report: the series the store holds in
// memory stay within one report's, while the file keeps them all; a series that comes back
// after it was let go of keeps its one series in the file and gets its sample again.
void TestHistoryStore::memoryStaysWithinOneReport() {
    HistoryStore store(path());
    QVERIFY(store.open());
    const int sitesPerReport = 1000;
    auto sitesOf = [](int report) {
        QStringList sites;
        for (int s = 0; s < sitesPerReport; ++s)
            sites << QStringLiteral("r%1-s%2").arg(report).arg(s);
        return sites;
    };
    const QStringList labels{QStringLiteral("Today")};
    for (int report = 0; report < 5; ++report) {
        QCOMPARE(store.write(snapshotOf(QStringLiteral("demo"), Now + report * 600, sitesOf(report),
                                        labels, 1)),
                 sitesPerReport);
        QVERIFY2(store.seriesInMemory() <= 2 * sitesPerReport + HistoryStore::MaxSeriesKeptBesides,
                 qPrintable(QString::number(store.seriesInMemory())));
    }
    QCOMPARE(queryValue(path(), QStringLiteral("SELECT COUNT(*) FROM series")).toInt(),
             5 * sitesPerReport);

    // The first report's sites again, with the counters they had.
    QCOMPARE(store.write(snapshotOf(QStringLiteral("demo"), Now + 5 * 600, sitesOf(0), labels, 1)),
             sitesPerReport);
    QCOMPARE(queryValue(path(), QStringLiteral("SELECT COUNT(*) FROM series")).toInt(),
             5 * sitesPerReport);
    // Held in memory again: the same report once more writes nothing.
    QCOMPARE(store.write(snapshotOf(QStringLiteral("demo"), Now + 6 * 600, sitesOf(0), labels, 1)),
             0);
}

VANTIRO_TEST_CLASS(TestHistoryStore)

#include "TestHistoryStore.moc"
