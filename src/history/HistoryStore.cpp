/*
 * Keeps the counters of report rows in an SQLite file, one series per account, site and label,
 * with a new sample only when a counter's text changes. open() comes first. write() compares each
 * row with the last texts cached in m_series, which loadAccount() fills once per account, and
 * trends() finds its series there too. Readers carry a value forward from one sample to the next.
 * Errors go through fail(), which clears m_open, so that later calls give up at once. All calls
 * belong on the thread that called open(), as Qt ties a connection to its thread.
 */
#include "history/HistoryStore.h"

#include "history/HistoryLog.h"
#include "history/HistoryRetention.h"
#include "history/ReportSnapshot.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

namespace {

QString nextConnectionName() {
    // Connection names are shared by the whole process, and adding a name again would replace the
    // other store's connection.
    static QAtomicInteger<int> counter;
    return QStringLiteral("vantiro-history-%1").arg(counter.fetchAndAddRelaxed(1));
}

QSqlDatabase database(const QString &connection) {
    // The false keeps Qt from opening a closed connection by itself; only open() does that.
    return QSqlDatabase::database(connection, false);
}

QVariant numberValue(const std::optional<qint64> &number) {
    // A typed null, which is stored as NULL.
    return number ? QVariant(*number) : QVariant(QMetaType(QMetaType::LongLong));
}

// A counter's text is kept only where its number does not give it back.
QVariant textValue(const QString &text, const std::optional<qint64> &number) {
    // "1234" is stored as the number alone. "1,234" keeps its text beside the number 1234, since
    // the separator would be lost.
    if (number && QString::number(*number) == text)
        return QVariant(QMetaType(QMetaType::QString));
    return text;
}

QString textOf(const QVariant &text, const QVariant &number) {
    // The reverse of textValue(): the text if there is one, else the number written out, else
    // empty.
    return text.isNull() ? (number.isNull() ? QString() : QString::number(number.toLongLong()))
                         : text.toString();
}

constexpr qint64 TrendSpan = HistoryRetention::Day;
constexpr int SparklinePoints = 24;

} // namespace

HistoryStore::HistoryStore(const QString &path, int busyTimeoutMs)
    : m_path(path)
    , m_connection(nextConnectionName())
    , m_busyTimeoutMs(busyTimeoutMs) {}

HistoryStore::~HistoryStore() {
    {
        // The handle must be gone before removeDatabase(), which may not run while one is alive;
        // hence the inner block.
        QSqlDatabase db = database(m_connection);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

QString HistoryStore::seriesLabel(const QString &label, int occurrence) {
    return occurrence <= 1 ? label : label + QStringLiteral(" \u2116%1").arg(occurrence);
}

QString HistoryStore::key(const QString &account, const QString &site, const QString &label) {
    // The separator keeps "ab" + "c" apart from "a" + "bc".
    return account + QChar(0x1F) + site + QChar(0x1F) + label;
}

bool HistoryStore::fail(const QString &what, const QSqlQuery &query) {
    return fail(what, query.lastError().text());
}

bool HistoryStore::fail(const QString &what, const QString &detail) {
    // detail may be m_error itself, as migrate() passes it; the new text is complete before it is
    // assigned.
    m_error = detail.isEmpty() ? what : what + QStringLiteral(": ") + detail;
    m_open = false;
    qCWarning(lcHistory).noquote() << m_path << m_error;
    return false;
}

bool HistoryStore::exec(const QString &statement) {
    QSqlQuery query(database(m_connection));
    if (!query.exec(statement))
        return fail(tr("cannot use the history"), query);
    return true;
}

bool HistoryStore::open() {
    // SQLite creates a missing file but not its folder.
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return fail(tr("cannot create the history's folder"), QString());
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    if (!db.isValid())
        return fail(tr("the SQLite driver of Qt SQL is missing"), QString());
    db.setDatabaseName(m_path);
    // Connection options take effect only when set before the connection opens.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeoutMs));
    if (!db.open())
        return fail(tr("cannot open the history"), db.lastError().text());
    // Set before the statements below, so that a failing one can clear it through fail().
    m_open = true;
    // The first statement reads the file: a damaged one fails here.
    if (!exec(QStringLiteral("PRAGMA journal_mode=WAL")) ||
        !exec(QStringLiteral("PRAGMA synchronous=NORMAL")) || !migrate())
        return false;
    // Done after the first statements, when the file exists: only its owner may read or write it.
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    return m_open;
}

bool HistoryStore::migrate() {
    QSqlQuery version(database(m_connection));
    if (!version.exec(QStringLiteral("PRAGMA user_version")) || !version.next())
        return fail(tr("cannot read the history"), version);
    const int found = version.value(0).toInt();
    // Ends the read before the transaction begins.
    version.finish();
    // A newer layout is refused before anything is changed in it.
    if (found > SchemaVersion)
        return fail(tr("the history was written by a newer version (layout %1)").arg(found),
                    QString());
    if (found == SchemaVersion)
        return true;
    QSqlDatabase db = database(m_connection);
    // The changes and the new layout number share one transaction, so an interrupted upgrade
    // leaves the old layout whole and the next open() starts it again.
    if (!db.transaction())
        return fail(tr("cannot change the history"), db.lastError().text());
    bool ok = true;
    // SQLite reports 0 for a file whose layout number was never set, as in a new one.
    if (found == 0) {
        ok = createSchema();
    } else if (found == 1) {
        // Layout 1 kept texts only: numbers are added and filled from the texts that are
        // plain digits; those texts are then dropped, as the number gives them back.
        for (int counter = 1; ok && counter <= 4; ++counter)
            ok = exec(QStringLiteral("ALTER TABLE samples ADD COLUMN n%1 INTEGER").arg(counter));
        // '1234' becomes the number 1234 with no text. '1,234' and '007' keep their texts, which a
        // number would not give back. At most 18 digits are taken, which fit 64 bits. Both
        // assignments read the old row, so the number is taken before the text goes.
        for (int counter = 1; ok && counter <= 4; ++counter)
            ok = exec(QStringLiteral("UPDATE samples SET n%1 = CAST(t%1 AS INTEGER), t%1 = NULL "
                                     "WHERE t%1 GLOB '[0-9]*' AND t%1 NOT GLOB '*[^0-9]*' "
                                     "AND (t%1 = '0' OR t%1 NOT GLOB '0*') AND length(t%1) < 19")
                          .arg(counter));
    }
    ok = ok && exec(QStringLiteral("PRAGMA user_version=%1").arg(SchemaVersion));
    if (!ok || !db.commit()) {
        db.rollback();
        return fail(tr("cannot bring the history up to date"), m_error);
    }
    qCInfo(lcHistory) << "history layout" << found << "brought to" << SchemaVersion;
    return true;
}

bool HistoryStore::createSchema() {
    // Without a rowid, samples are stored in the order of their key, so one series lies together
    // by time; the lookups of the latest sample and of a time range depend on that for speed. The
    // key also allows one sample per series and second.
    return exec(QStringLiteral("CREATE TABLE IF NOT EXISTS series(id INTEGER PRIMARY KEY, "
                               "account TEXT NOT NULL, site TEXT NOT NULL, label TEXT NOT NULL, "
                               "UNIQUE(account, site, label))")) &&
           exec(QStringLiteral("CREATE TABLE IF NOT EXISTS samples(series INTEGER NOT NULL, "
                               "time INTEGER NOT NULL, t1 TEXT, t2 TEXT, t3 TEXT, t4 TEXT, "
                               "n1 INTEGER, n2 INTEGER, n3 INTEGER, n4 INTEGER, "
                               "PRIMARY KEY(series, time)) WITHOUT ROWID")) &&
           exec(QStringLiteral("CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value)"));
}

bool HistoryStore::loadAccount(const QString &account) {
    if (m_loadedAccounts.contains(account))
        return true;
    QSqlQuery query(database(m_connection));
    query.setForwardOnly(true);
    // Reads each series with its newest sample. The left join also returns series without samples:
    // left out, they would be inserted again by seriesId() and break the UNIQUE rule.
    query.prepare(QStringLiteral(
        "SELECT s.id, s.site, s.label, x.t1, x.t2, x.t3, x.t4, x.n1, x.n2, x.n3, x.n4 "
        "FROM series s LEFT JOIN samples x ON x.series = s.id AND x.time = "
        "(SELECT MAX(time) FROM samples WHERE series = s.id) WHERE s.account = ?"));
    query.addBindValue(account);
    if (!query.exec())
        return fail(tr("cannot read the history"), query);
    while (query.next()) {
        Series series;
        series.id = query.value(0).toLongLong();
        // Without a sample the joined columns are all null. The first counter's number or text, or
        // the second's text, shows that there is one.
        series.hasSample = !query.isNull(7) || !query.isNull(3) || !query.isNull(4);
        for (int counter = 0; counter < 4; ++counter)
            series.last[size_t(counter)] =
                textOf(query.value(3 + counter), query.value(7 + counter));
        m_series.insert(key(account, query.value(1).toString(), query.value(2).toString()), series);
    }
    m_loadedAccounts.insert(account);
    return true;
}

std::optional<qint64> HistoryStore::seriesId(const QString &account, const QString &site,
                                             const QString &label, bool create) {
    const QString seriesKey = key(account, site, label);
    // The cache holds all series of a loaded account, so a miss means a new one. loadAccount()
    // must therefore have run before.
    const auto found = m_series.constFind(seriesKey);
    if (found != m_series.constEnd())
        return found->id;
    if (!create)
        return std::nullopt;
    QSqlQuery insert(database(m_connection));
    insert.prepare(QStringLiteral("INSERT INTO series(account, site, label) VALUES(?, ?, ?)"));
    insert.addBindValue(account);
    insert.addBindValue(site);
    insert.addBindValue(label);
    if (!insert.exec()) {
        fail(tr("cannot write the history"), insert);
        return std::nullopt;
    }
    Series series;
    // The id column is SQLite's row id, so the last inserted id is the series' own.
    series.id = insert.lastInsertId().toLongLong();
    m_series.insert(seriesKey, series);
    return series.id;
}

int HistoryStore::write(const ReportSnapshot &snapshot) {
    // The result is the number of samples written, 0 when no row changed, and -1 on failure.
    if (!m_open || !loadAccount(snapshot.account))
        return -1;
    QSqlDatabase db = database(m_connection);
    // One transaction for the whole report: it is kept completely or not at all, and the disk is
    // not synchronized for each row.
    if (!db.transaction()) {
        fail(tr("cannot write the history"), db.lastError().text());
        return -1;
    }
    QSqlQuery insert(db);
    // Prepared once and bound anew for each changed row. A second report at the same second
    // replaces the sample instead of failing on the key.
    insert.prepare(QStringLiteral("INSERT OR REPLACE INTO samples(series, time, t1, t2, t3, t4, "
                                  "n1, n2, n3, n4) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    int written = 0;
    bool ok = true;
    for (const ReportSnapshot::Site &site : snapshot.sites) {
        QHash<QString, int> seen;
        for (const NodeRecord &row : site.rows) {
            const QString rowLabel = row.text(0).toString();
            // A label not seen yet starts at 0, so its first row is number 1. The count begins
            // anew for each site.
            const QString label = seriesLabel(rowLabel, ++seen[rowLabel]);
            const std::optional<qint64> id = seriesId(snapshot.account, site.name, label, true);
            if (!id) {
                ok = false;
                break;
            }
            // Taken after seriesId(), which may insert into the hash and so move its entries;
            // nothing is inserted while this reference is in use.
            Series &series = m_series[key(snapshot.account, site.name, label)];
            bool changed = !series.hasSample;
            // Compares texts, not numbers, so "1234" after "1,234" counts as a change. Column 0 is
            // the label, so the counters start at 1.
            for (int counter = 0; counter < 4 && !changed; ++counter)
                changed = row.text(counter + 1) != series.last[size_t(counter)];
            if (!changed)
                continue;
            insert.bindValue(0, *id);
            insert.bindValue(1, snapshot.time);
            // The texts go to places 2 to 5 and the numbers to 6 to 9, in the order of the INSERT.
            for (int counter = 0; counter < 4; ++counter) {
                const QString text = row.text(counter + 1).toString();
                const std::optional<qint64> number = HistorySample::numberOf(text);
                insert.bindValue(2 + counter, textValue(text, number));
                insert.bindValue(6 + counter, numberValue(number));
                series.last[size_t(counter)] = text;
            }
            series.hasSample = true;
            if (!insert.exec()) {
                ok = fail(tr("cannot write the history"), insert);
                break;
            }
            ++written;
        }
        if (!ok)
            break;
    }
    insert.finish();
    if (!ok || !db.commit()) {
        // A failed statement has been reported already; only a failed commit still needs its
        // message.
        if (ok)
            fail(tr("cannot write the history"), db.lastError().text());
        db.rollback();
        // What the cache believes may not be in the file.
        m_series.clear();
        m_loadedAccounts.clear();
        return -1;
    }
    return written;
}

bool HistoryStore::compact(qint64 now, int utcOffset, bool force) {
    if (!m_open)
        return false;
    QSqlDatabase db = database(m_connection);
    QSqlQuery last(db);
    if (!last.exec(QStringLiteral("SELECT value FROM meta WHERE key = 'compacted'")))
        return fail(tr("cannot read the history"), last);
    // With no stamp the last pass counts as 0, and the pass below covers the whole history.
    const qint64 lastPass = last.next() ? last.value(0).toLongLong() : 0;
    last.finish();
    // A stamp later than now, left by a clock that was set back, does not hold the pass up.
    if (!force && lastPass > 0 && now - lastPass < HistoryRetention::CompactionInterval &&
        now >= lastPass)
        return true;

    const qint64 fullUntil = now - HistoryRetention::FullDays * HistoryRetention::Day;
    const qint64 hourlyUntil = now - HistoryRetention::HourlyDays * HistoryRetention::Day;
    const qint64 dailyUntil = now - HistoryRetention::DailyDays * HistoryRetention::Day;
    // Keeps the last sample of each bucket (an hour or a day, local time) in [from, until).
    auto thin = [&](qint64 bucket, qint64 from, qint64 until) {
        QSqlQuery query(db);
        // A sample goes when its series has a later one in the same bucket. For hours at offset 0,
        // a sample at 7300 has its bucket's end at (7300 / 3600 + 1) * 3600 = 10800. For days at
        // offset 3600, time 82800 is local midnight and its bucket ends at 169200. The later
        // sample must also lie before until, so none is dropped in favour of one outside the
        // range.
        query.prepare(QStringLiteral(
            "DELETE FROM samples WHERE series IN (SELECT id FROM series) AND time >= ? "
            "AND time < ? AND EXISTS (SELECT 1 FROM samples later WHERE later.series = "
            "samples.series AND later.time > samples.time AND later.time < ? AND "
            "later.time < ((samples.time + ?) / ? + 1) * ? - ?)"));
        // The order follows the question marks: the range, the limit for the later sample, then
        // the four values of the bucket's end.
        for (const qint64 value :
             {from, until, until, qint64(utcOffset), bucket, bucket, qint64(utcOffset)})
            query.addBindValue(value);
        return query.exec() || fail(tr("cannot thin the history"), query);
    };
    if (!db.transaction())
        return fail(tr("cannot thin the history"), db.lastError().text());
    QSqlQuery expire(db);
    expire.prepare(QStringLiteral("DELETE FROM samples WHERE series IN (SELECT id FROM series) "
                                  "AND time < ?"));
    expire.addBindValue(dailyUntil);
    // Written in the same transaction, so that a failed pass does not count as done.
    QSqlQuery stamp(db);
    stamp.prepare(QStringLiteral("INSERT OR REPLACE INTO meta(key, value) VALUES('compacted', ?)"));
    stamp.addBindValue(now);
    // Earlier passes thinned what was older than their own limits already.
    const qint64 since = lastPass > 0 && lastPass <= now ? lastPass : 0;
    // Each range starts one bucket before the last pass's limit, because that limit may have cut a
    // bucket in two. An hour after the last pass, the hourly range is 2 hours long and the daily
    // one 25. With since at 0 the sums are negative and qMax takes the age limit instead. The
    // chain stops at the first failure.
    const bool ok =
        thin(HistoryRetention::Hour,
             qMax<qint64>(hourlyUntil, since - HistoryRetention::FullDays * HistoryRetention::Day -
                                           HistoryRetention::Hour),
             fullUntil) &&
        thin(HistoryRetention::Day,
             qMax<qint64>(dailyUntil, since - HistoryRetention::HourlyDays * HistoryRetention::Day -
                                          HistoryRetention::Day),
             hourlyUntil) &&
        (expire.exec() || fail(tr("cannot thin the history"), expire)) &&
        (stamp.exec() || fail(tr("cannot thin the history"), stamp));
    expire.finish();
    stamp.finish();
    if (!ok || !db.commit()) {
        db.rollback();
        // A failed statement has set its message already, so only a failed commit adds one.
        return ok ? fail(tr("cannot thin the history"), db.lastError().text()) : false;
    }
    return true;
}

std::optional<TrendTable> HistoryStore::trends(const ReportSnapshot &snapshot, qint64 now) {
    if (!m_open || !loadAccount(snapshot.account))
        return std::nullopt;
    // The first counters of the account's rows over the last two days, by series.
    struct Point {
        qint64 time;
        qint64 value;
    };
    // Two days are read for a trend of one, because the value in force a day ago may come from an
    // earlier sample: one 30 hours old still supplies it. A value last changed before that span is
    // taken as unknown.
    QHash<qint64, std::vector<Point>> points;
    QSqlQuery query(database(m_connection));
    query.setForwardOnly(true);
    // The order by time is needed by the binary search in valueAt().
    query.prepare(QStringLiteral("SELECT x.series, x.time, x.n1 FROM samples x JOIN series s ON "
                                 "s.id = x.series WHERE s.account = ? AND x.time > ? AND "
                                 "x.time <= ? AND x.n1 IS NOT NULL ORDER BY x.series, x.time"));
    query.addBindValue(snapshot.account);
    query.addBindValue(now - 2 * TrendSpan);
    query.addBindValue(now);
    if (!query.exec()) {
        fail(tr("cannot read the history"), query);
        return std::nullopt;
    }
    while (query.next())
        points[query.value(0).toLongLong()].push_back(
            Point{query.value(1).toLongLong(), query.value(2).toLongLong()});

    TrendTable table;
    table.reserve(snapshot.sites.size());
    const qint64 dayAgo = now - TrendSpan;
    for (const ReportSnapshot::Site &site : snapshot.sites) {
        // Sized in advance, so that a row without history keeps its place with an empty trend and
        // the table matches the snapshot row by row.
        std::vector<RowTrend> rows(site.rows.size());
        QHash<QString, int> seen;
        for (size_t r = 0; r < site.rows.size(); ++r) {
            const QString rowLabel = site.rows[r].text(0).toString();
            // Repeated labels are numbered as in write(), or a row would get another row's trend.
            // Nothing is created here.
            const std::optional<qint64> id = seriesId(
                snapshot.account, site.name, seriesLabel(rowLabel, ++seen[rowLabel]), false);
            if (!id)
                continue;
            const auto found = points.constFind(*id);
            if (found == points.constEnd())
                continue;
            const std::vector<Point> &series = *found;
            // The value at a time: the last sample at or before it.
            auto valueAt = [&series](qint64 time) -> std::optional<qint64> {
                const auto after =
                    std::upper_bound(series.begin(), series.end(), time,
                                     [](qint64 t, const Point &point) { return t < point.time; });
                if (after == series.begin())
                    return std::nullopt;
                return std::prev(after)->value;
            };
            RowTrend &trend = rows[r];
            // 25 points, an hour apart, from a day ago to now. Times before the first sample add
            // no point, so a young series has a shorter line.
            for (int step = 0; step <= SparklinePoints; ++step) {
                const std::optional<qint64> value =
                    valueAt(dayAgo + TrendSpan * step / SparklinePoints);
                if (value)
                    trend.points << double(*value);
            }
            const std::optional<qint64> current = valueAt(now);
            const std::optional<qint64> yesterday = valueAt(dayAgo);
            // Compares with the same time yesterday: 500 now and 800 then give -300. Without both
            // values the change stays unset.
            if (current && yesterday)
                trend.change = *current - *yesterday;
        }
        table.push_back(std::move(rows));
    }
    return table;
}

std::optional<std::vector<HistorySample>> HistoryStore::samples(const QString &account,
                                                                const QString &site,
                                                                const QString &label, qint64 from,
                                                                qint64 to) {
    if (!m_open)
        return std::nullopt;
    // Asks the file rather than the cache, so the account need not have been loaded.
    QSqlQuery lookup(database(m_connection));
    lookup.prepare(
        QStringLiteral("SELECT id FROM series WHERE account = ? AND site = ? AND label = ?"));
    lookup.addBindValue(account);
    lookup.addBindValue(site);
    lookup.addBindValue(label);
    if (!lookup.exec()) {
        fail(tr("cannot read the history"), lookup);
        return std::nullopt;
    }
    // An unknown series gives an empty list; only a failure gives none.
    if (!lookup.next())
        return std::vector<HistorySample>();
    const qint64 id = lookup.value(0).toLongLong();
    lookup.finish();

    QSqlQuery query(database(m_connection));
    query.setForwardOnly(true);
    const QString columns = QStringLiteral("time, t1, t2, t3, t4, n1, n2, n3, n4");
    // The first part adds the last sample before from, so that the caller knows the value in force
    // where the range begins. The second takes the range with both ends included.
    query.prepare(QStringLiteral("SELECT * FROM (SELECT %1 FROM samples WHERE series = ? AND "
                                 "time < ? ORDER BY time DESC LIMIT 1) UNION ALL SELECT * FROM "
                                 "(SELECT %1 FROM samples WHERE series = ? AND time >= ? AND "
                                 "time <= ? ORDER BY time)")
                      .arg(columns));
    // The series and from for the first part, then the series and both ends for the second.
    for (const qint64 value : {id, from, id, from, to})
        query.addBindValue(value);
    if (!query.exec()) {
        fail(tr("cannot read the history"), query);
        return std::nullopt;
    }
    std::vector<HistorySample> result;
    while (query.next()) {
        HistorySample sample;
        sample.time = query.value(0).toLongLong();
        for (int counter = 0; counter < 4; ++counter) {
            const QVariant number = query.value(5 + counter);
            sample.texts[size_t(counter)] = textOf(query.value(1 + counter), number);
            if (!number.isNull())
                sample.numbers[size_t(counter)] = number.toLongLong();
        }
        result.push_back(std::move(sample));
    }
    // SQL promises no order for the joined parts.
    std::sort(result.begin(), result.end(),
              [](const HistorySample &a, const HistorySample &b) { return a.time < b.time; });
    return result;
}

bool HistoryStore::forget() {
    if (!m_open)
        return false;
    // The cached ids would point to deleted series; emptied first, the cache is right even when a
    // statement below fails.
    m_series.clear();
    m_loadedAccounts.clear();
    // VACUUM rewrites the file without the freed pages. SQLite refuses it inside a transaction, so
    // each statement here commits by itself.
    return exec(QStringLiteral("DELETE FROM samples")) &&
           exec(QStringLiteral("DELETE FROM series")) && exec(QStringLiteral("DELETE FROM meta")) &&
           exec(QStringLiteral("VACUUM"));
}
