/*
 * Keeps the counters of report rows in an SQLite file and reads them back as trends and chart
 * samples. open() checks the layout, migrates it and loads the newest accepted time; the other
 * operations refuse to work until it has succeeded. write() adds changed rows to the head table,
 * compact() later moves them to the archive, thins them and drops the oldest, and trends() and
 * samples() read from both. The series cache and the timeline mirror the file, so a failed write
 * resets them. Errors go through fail(), which bars further work until open() succeeds again.
 */
#include "history/HistoryStore.h"

#include "history/HistoryFile.h"
#include "history/HistoryLog.h"
#include "history/HistoryRetention.h"
#include "history/ReportSnapshot.h"

#include <QAtomicInteger>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

namespace {

// Qt keeps connections by name for the whole process, so two stores, even on one path, need names
// of their own; the atomic counter hands them out across threads.
QString nextConnectionName() {
    static QAtomicInteger<int> counter;
    return QStringLiteral("vantiro-history-%1").arg(counter.fetchAndAddRelaxed(1));
}

QSqlDatabase database(const QString &connection) {
    // The connection is fetched by name at each use, because a QSqlDatabase kept as a member would
    // still be in use when the destructor removes the connection; false keeps this lookup from
    // opening it.
    return QSqlDatabase::database(connection, false);
}

QVariant numberValue(const std::optional<qint64> &number) {
    return number ? QVariant(*number) : QVariant(QMetaType(QMetaType::LongLong));
}

// A counter's text is kept only where its number does not give it back.
QVariant textValue(const QString &text, const std::optional<qint64> &number) {
    // "1234" is its number written plainly, so the text becomes NULL; "1,234" has the same number
    // but would come back without its comma, so the text is kept. textOf() is the reverse and must
    // stay in step.
    if (number && QString::number(*number) == text)
        return QVariant(QMetaType(QMetaType::QString));
    return text;
}

QString textOf(const QVariant &text, const QVariant &number) {
    return text.isNull() ? (number.isNull() ? QString() : QString::number(number.toLongLong()))
                         : text.toString();
}

// SQLite's primary result codes (sqlite3.h) that say the file is no database of ours.
constexpr int SqliteCorrupt = 11;
constexpr int SqliteNotADatabase = 26;

HistoryStore::Failure failureOf(const QSqlError &error) {
    bool ok = false;
    // Extended SQLite codes carry the primary code in their low byte: 267 & 0xFF is 11, a corrupt
    // file. A code that is no number, or is another one, counts as passing, so a lock or a full
    // disk does not make the file look damaged.
    const int code = error.nativeErrorCode().toInt(&ok) & 0xFF;
    return ok && (code == SqliteCorrupt || code == SqliteNotADatabase)
               ? HistoryStore::Failure::Damaged
               : HistoryStore::Failure::Passing;
}

constexpr qint64 TrendSpan = HistoryRetention::Day;
// Steps, not points: a full sparkline has 25 values, as both ends of the 24 steps count.
constexpr int SparklinePoints = 24;
// The WAL is cut back to this size at a checkpoint.
constexpr qint64 WalSizeLimit = 16 * 1024 * 1024;

const QString Tables = QStringLiteral("'series', 'samples', 'meta', 'head', 'archive', 'reports'");
// The order fixes the bind positions in writeRows(): series 0, time 1, texts 2 to 5, numbers 6 to
// 9, held 10. held is 1 for a sample not accepted yet and NULL otherwise.
const QString SampleColumns = QStringLiteral("series, time, t1, t2, t3, t4, n1, n2, n3, n4, held");
// WITHOUT ROWID stores the rows in the order of the primary key, so %1 decides which samples lie
// side by side: those of one time in the head, those of one series in the archive.
const QString SampleTable = QStringLiteral(
    "(series INTEGER NOT NULL, time INTEGER NOT NULL, t1 TEXT, t2 TEXT, t3 TEXT, t4 TEXT, "
    "n1 INTEGER, n2 INTEGER, n3 INTEGER, n4 INTEGER, held INTEGER, PRIMARY KEY(%1)) "
    "WITHOUT ROWID");

} // namespace

HistoryStore::HistoryStore(const QString &path, int busyTimeoutMs)
    : m_path(path)
    , m_connection(nextConnectionName())
    , m_busyTimeoutMs(busyTimeoutMs) {}

HistoryStore::~HistoryStore() {
    {
        // The inner block ends this QSqlDatabase copy before removeDatabase(), which must not run
        // while a copy is in use. The connection is invalid when open() was not called or was
        // refused before adding it.
        QSqlDatabase db = database(m_connection);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

// The result runs parallel to the snapshot: keys[s][r] belongs to sites[s].rows[r], and
// writeRows() and trends() index it so. With two sites "shop", the second holding two rows
// "Total", those rows get site place 2 and row places 1 and 2; row counts start afresh with each
// site.
std::vector<std::vector<HistorySeriesKey>> HistoryStore::keysOf(const ReportSnapshot &snapshot) {
    std::vector<std::vector<HistorySeriesKey>> keys;
    keys.reserve(snapshot.sites.size());
    QHash<QString, int> sitesSeen;
    for (const ReportSnapshot::Site &site : snapshot.sites) {
        const int sitePlace = ++sitesSeen[site.name];
        QHash<QString, int> rowsSeen;
        std::vector<HistorySeriesKey> rows;
        rows.reserve(site.rows.size());
        for (const NodeRecord &row : site.rows) {
            const QString label = row.text(0).toString();
            rows.push_back(HistorySeriesKey{site.name, label, sitePlace, ++rowsSeen[label]});
        }
        keys.push_back(std::move(rows));
    }
    return keys;
}

// The key of the cache in memory, not of the file. The separator keeps apart parts that would
// otherwise run together: account "a" with site "bc" and account "ab" with site "c" would both
// begin "abc".
QString HistoryStore::key(const QString &account, const HistorySeriesKey &key) {
    const QChar separator(0x1F);
    return account + separator + key.site + separator + QString::number(key.sitePlace) + separator +
           key.label + separator + QString::number(key.rowPlace);
}

bool HistoryStore::fail(const QString &what, const QSqlError &error) {
    return fail(what, error.text(), failureOf(error));
}

// Returns false so that callers can pass the result straight on. Clearing m_open makes write(),
// compact(), trends(), samples() and forget() give up at once until open() succeeds again, and
// m_failure keeps the kind of trouble.
bool HistoryStore::fail(const QString &what, const QString &detail, Failure failure) {
    m_error = detail.isEmpty() ? what : what + QStringLiteral(": ") + detail;
    m_failure = failure;
    m_open = false;
    qCWarning(lcHistory).noquote() << m_path << m_error;
    return false;
}

bool HistoryStore::exec(const QString &statement) {
    QSqlQuery query(database(m_connection));
    if (!query.exec(statement))
        return fail(tr("cannot use the history"), query.lastError());
    return true;
}

bool HistoryStore::open() {
    const QString refusal = HistoryFile::prepare(m_path);
    if (!refusal.isEmpty())
        return fail(refusal, QString(), Failure::Refused);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    if (!db.isValid())
        return fail(tr("the SQLite driver of Qt SQL is missing"), QString(), Failure::Refused);
    db.setDatabaseName(m_path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeoutMs));
    if (!db.open())
        return fail(tr("cannot open the history"), db.lastError());
    m_open = true;
    // The first statement reads the file: a damaged one fails here. A file that is not a history
    // of a layout this program knows is left exactly as it is.
    int found = 0;
    // The order matters: the layout is judged before WAL mode, which changes the file, and the
    // journal mode cannot be switched inside the transaction migrate() opens. readNewest() comes
    // last because it needs the tables of the current layout. With NORMAL in WAL mode a power cut
    // may lose the last commits but does not corrupt the database.
    if (!checkLayout(found) || !exec(QStringLiteral("PRAGMA journal_mode=WAL")) ||
        !exec(QStringLiteral("PRAGMA synchronous=NORMAL")) ||
        !exec(QStringLiteral("PRAGMA journal_size_limit=%1").arg(WalSizeLimit)) ||
        !migrate(found) || !readNewest())
        return false;
    m_failure = Failure::None;
    return m_open;
}

bool HistoryStore::checkLayout(int &found) {
    QSqlQuery version(database(m_connection));
    if (!version.exec(QStringLiteral("PRAGMA user_version")) || !version.next())
        return fail(tr("cannot read the history"), version.lastError());
    found = version.value(0).toInt();
    // A statement still pending would keep its read of the file open and stand in the way of the
    // change of journal mode.
    version.finish();
    if (found > SchemaVersion)
        return fail(tr("the history was written by a newer version (layout %1)").arg(found),
                    QString(), Failure::Refused);
    if (found > 0)
        return true;
    // Reached with layout 0 only, which a new, empty file has too. Tables, views or indexes under
    // other names mean the file belongs to something else; names beginning with sqlite_ are
    // SQLite's own, such as the automatic indexes behind UNIQUE.
    QSqlQuery foreign(database(m_connection));
    if (!foreign.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name NOT IN "
                                     "(%1) AND name NOT LIKE 'sqlite_%'")
                          .arg(Tables)) ||
        !foreign.next())
        return fail(tr("cannot read the history"), foreign.lastError());
    if (foreign.value(0).toInt() > 0)
        return fail(tr("the file is another program's database, not a history"), QString(),
                    Failure::Damaged);
    return true;
}

bool HistoryStore::migrate(int found) {
    if (found == SchemaVersion)
        return true;
    QSqlDatabase db = database(m_connection);
    // The steps and the new user_version share one transaction, so a failure half way leaves the
    // file at its old layout and the next open() starts again from there.
    if (!db.transaction())
        return fail(tr("cannot change the history"), db.lastError());
    bool ok = true;
    if (found == 0) {
        ok = createSchema();
    } else {
        if (found == 1) {
            // Layout 1 kept texts only: numbers are added and filled from the texts that are
            // plain digits; those texts are then dropped, as the number gives them back.
            for (int counter = 1; ok && counter <= 4; ++counter)
                ok =
                    exec(QStringLiteral("ALTER TABLE samples ADD COLUMN n%1 INTEGER").arg(counter));
            // "123" becomes n = 123 and t = NULL; "1,234" and "007" do not match and keep their
            // text with no number. Up to 18 digits fit a 64-bit integer. Both assignments read the
            // row as it was before the UPDATE, so the cast still sees the text that is being
            // cleared.
            for (int counter = 1; ok && counter <= 4; ++counter)
                ok =
                    exec(QStringLiteral("UPDATE samples SET n%1 = CAST(t%1 AS INTEGER), t%1 = NULL "
                                        "WHERE t%1 GLOB '[0-9]*' AND t%1 NOT GLOB '*[^0-9]*' "
                                        "AND (t%1 = '0' OR t%1 NOT GLOB '0*') AND length(t%1) < 19")
                             .arg(counter));
        }
        ok = ok && migrateToPlaces();
    }
    ok = ok && exec(QStringLiteral("PRAGMA user_version=%1").arg(SchemaVersion));
    if (!ok || !db.commit()) {
        const QString error = m_error.isEmpty() ? db.lastError().text() : m_error;
        const Failure failure = m_failure == Failure::None ? Failure::Passing : m_failure;
        db.rollback();
        return fail(tr("cannot bring the history up to date"), error, failure);
    }
    qCInfo(lcHistory) << "history layout" << found << "brought to" << SchemaVersion;
    return true;
}

// The head holds the recent samples in time order, so that a report is appended at its end;
// the compaction moves them into the archive, in series order, in one sorted batch a day.
// "samples" shows both as one table, for a look into the file.
bool HistoryStore::createSchema() {
    return exec(QStringLiteral("CREATE TABLE IF NOT EXISTS series(id INTEGER PRIMARY KEY, "
                               "account TEXT NOT NULL, site TEXT NOT NULL, "
                               "site_place INTEGER NOT NULL, label TEXT NOT NULL, "
                               "row_place INTEGER NOT NULL, "
                               "UNIQUE(account, site, site_place, label, row_place))")) &&
           exec(QStringLiteral("CREATE TABLE IF NOT EXISTS archive") +
                SampleTable.arg(QStringLiteral("series, time"))) &&
           exec(QStringLiteral("CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value)")) &&
           createHead();
}

// Used for new files and by migrateToPlaces(), which must first rename the old samples table,
// since the view takes that name. reports holds the times of the reports in the head, even of one
// without a changed row; samples() finds head rows through it.
bool HistoryStore::createHead() {
    return exec(QStringLiteral("CREATE TABLE IF NOT EXISTS head") +
                SampleTable.arg(QStringLiteral("time, series"))) &&
           exec(QStringLiteral("CREATE TABLE IF NOT EXISTS reports(time INTEGER PRIMARY KEY)")) &&
           exec(QStringLiteral("CREATE VIEW IF NOT EXISTS samples AS SELECT %1 FROM head UNION "
                               "ALL SELECT %1 FROM archive")
                    .arg(SampleColumns));
}

// Layout 2 kept a repeated label of a site as "label №N" from the second on; that becomes the
// label and its place. (A label the service itself sent as "label №N" stays the series it was.)
bool HistoryStore::migrateToPlaces() {
    // The table is rebuilt because SQLite cannot change a UNIQUE constraint in place. Ids are
    // copied unchanged, so the samples still point at their series.
    if (!exec(QStringLiteral("CREATE TABLE series_places(id INTEGER PRIMARY KEY, "
                             "account TEXT NOT NULL, site TEXT NOT NULL, "
                             "site_place INTEGER NOT NULL, label TEXT NOT NULL, "
                             "row_place INTEGER NOT NULL, "
                             "UNIQUE(account, site, site_place, label, row_place))")) ||
        !exec(QStringLiteral("INSERT INTO series_places SELECT id, account, site, 1, label, 1 "
                             "FROM series")))
        return false;
    QSqlDatabase db = database(m_connection);
    QSqlQuery numbered(db);
    if (!numbered.exec(
            QStringLiteral("SELECT id, label FROM series_places WHERE label LIKE '% \u2116%'")))
        return fail(tr("cannot read the history"), numbered.lastError());
    // "Total №3" becomes the label "Total" at place 3; "Total №1" and labels without a number stay
    // whole. The first group is greedy, so only the last number is split off, and nine digits at
    // most fit an int.
    static const QRegularExpression place(QStringLiteral("^(.*) \u2116([1-9][0-9]{0,8})$"));
    QSqlQuery update(db);
    update.prepare(
        QStringLiteral("UPDATE series_places SET label = ?, row_place = ? WHERE id = ?"));
    while (numbered.next()) {
        const QRegularExpressionMatch match = place.match(numbered.value(1).toString());
        const int number = match.hasMatch() ? match.captured(2).toInt() : 0;
        if (number < 2)
            continue;
        update.addBindValue(match.captured(1));
        update.addBindValue(number);
        update.addBindValue(numbered.value(0));
        if (!update.exec())
            return fail(tr("cannot bring the history up to date"), update.lastError());
    }
    // The samples, in series order already, are the archive as they stand.
    return exec(QStringLiteral("DROP TABLE series")) &&
           exec(QStringLiteral("ALTER TABLE series_places RENAME TO series")) &&
           exec(QStringLiteral("ALTER TABLE samples ADD COLUMN held INTEGER")) &&
           exec(QStringLiteral("ALTER TABLE samples RENAME TO archive")) && createHead();
}

bool HistoryStore::readNewest() {
    QSqlQuery query(database(m_connection));
    // Only the first row is read: the stored newest time if there is one, else the latest accepted
    // sample, which is NULL in an empty history. The stored time is preferred because a report
    // without changed rows can move it on without leaving a sample.
    if (!query.exec(QStringLiteral("SELECT value FROM meta WHERE key = 'newest' UNION ALL "
                                   "SELECT MAX(time) FROM (SELECT MAX(time) AS time FROM head "
                                   "WHERE held IS NULL UNION ALL SELECT MAX(time) FROM archive "
                                   "WHERE held IS NULL)")))
        return fail(tr("cannot read the history"), query.lastError());
    std::optional<qint64> newest;
    if (query.next() && !query.isNull(0))
        newest = query.value(0).toLongLong();
    m_timeline.setNewest(newest);
    return true;
}

bool HistoryStore::storeMeta(const QString &key, qint64 value) {
    QSqlQuery stamp(database(m_connection));
    stamp.prepare(QStringLiteral("INSERT OR REPLACE INTO meta(key, value) VALUES(?, ?)"));
    stamp.addBindValue(key);
    stamp.addBindValue(value);
    return stamp.exec() || fail(tr("cannot write the history"), stamp.lastError());
}

bool HistoryStore::loadAccount(const QString &account) {
    if (m_loadedAccounts.contains(account))
        return true;
    // The last sample of each series: in the archive through its key, then the head's, which
    // are later, over them (the head is read once, grouped by series).
    const QString columns = QStringLiteral("x.t1, x.t2, x.t3, x.t4, x.n1, x.n2, x.n3, x.n4");
    const QString archive = QStringLiteral(
        "SELECT s.id, s.site, s.site_place, s.label, s.row_place, %1 FROM series s LEFT JOIN "
        "archive x ON x.series = s.id AND x.time = (SELECT MAX(time) FROM archive WHERE "
        "series = s.id) WHERE s.account = ?");
    // In SQLite, columns beside a lone MAX() come from the row that holds the maximum, so t1 to n4
    // belong to the latest time of each series.
    const QString head = QStringLiteral(
        "SELECT s.id, s.site, s.site_place, s.label, s.row_place, %1 FROM (SELECT series, "
        "MAX(time), t1, t2, t3, t4, n1, n2, n3, n4 FROM head GROUP BY series) x JOIN series s "
        "ON s.id = x.series WHERE s.account = ?");
    for (const QString &statement : {archive, head}) {
        QSqlQuery query(database(m_connection));
        query.setForwardOnly(true);
        query.prepare(statement.arg(columns));
        query.addBindValue(account);
        if (!query.exec())
            return fail(tr("cannot read the history"), query.lastError());
        while (query.next())
            storeLast(account, query);
    }
    m_loadedAccounts.insert(account);
    return true;
}

// Expects the column order of loadAccount(): id, site, site place, label, row place, then the
// texts from 5 and the numbers from 9. A row whose eight values are all NULL is taken as a series
// without a sample.
void HistoryStore::storeLast(const QString &account, const QSqlQuery &query) {
    constexpr int Texts = 5;
    constexpr int Numbers = 9;
    Series series;
    series.id = query.value(0).toLongLong();
    for (int counter = 0; counter < 4; ++counter) {
        series.hasSample =
            series.hasSample || !query.isNull(Texts + counter) || !query.isNull(Numbers + counter);
        series.last[size_t(counter)] =
            textOf(query.value(Texts + counter), query.value(Numbers + counter));
    }
    const HistorySeriesKey seriesKey{query.value(1).toString(), query.value(3).toString(),
                                     query.value(2).toInt(), query.value(4).toInt()};
    Series &known = m_series[key(account, seriesKey)];
    // A head row with values overwrites what the archive gave; a row without values fills only an
    // entry that operator[] has just made.
    if (series.hasSample || known.id == 0)
        known = series;
}

// Gives the id from the cache, then from the file, then from a new row if create is set. An empty
// result means either an unknown series, with create off, or an error already passed to fail().
std::optional<qint64> HistoryStore::seriesId(const QString &account,
                                             const HistorySeriesKey &seriesKey, bool create) {
    const QString cacheKey = key(account, seriesKey);
    const auto found = m_series.constFind(cacheKey);
    if (found != m_series.constEnd())
        return found->id;
    // Not among the series held in memory: it may be one let go of (see forgetSeriesNotIn).
    QSqlQuery select(database(m_connection));
    select.prepare(QStringLiteral("SELECT id FROM series WHERE account = ? AND site = ? AND "
                                  "site_place = ? AND label = ? AND row_place = ?"));
    for (const QVariant &value :
         {QVariant(account), QVariant(seriesKey.site), QVariant(seriesKey.sitePlace),
          QVariant(seriesKey.label), QVariant(seriesKey.rowPlace)})
        select.addBindValue(value);
    if (!select.exec()) {
        fail(tr("cannot read the history"), select.lastError());
        return std::nullopt;
    }
    if (select.next()) {
        // hasSample stays false, as the last counters were not read; writeRows() then stores the
        // next sample even if it equals the one in the file.
        Series series;
        series.id = select.value(0).toLongLong();
        m_series.insert(cacheKey, series);
        return series.id;
    }
    if (!create)
        return std::nullopt;
    QSqlQuery insert(database(m_connection));
    insert.prepare(QStringLiteral("INSERT INTO series(account, site, site_place, label, "
                                  "row_place) VALUES(?, ?, ?, ?, ?)"));
    insert.addBindValue(account);
    insert.addBindValue(seriesKey.site);
    insert.addBindValue(seriesKey.sitePlace);
    insert.addBindValue(seriesKey.label);
    insert.addBindValue(seriesKey.rowPlace);
    if (!insert.exec()) {
        fail(tr("cannot write the history"), insert.lastError());
        return std::nullopt;
    }
    Series series;
    series.id = insert.lastInsertId().toLongLong();
    m_series.insert(cacheKey, series);
    return series.id;
}

// Adds the rows whose counters changed, inside the transaction write() has begun, and counts them
// in written. SELECT instead of VALUES lets the held form carry a condition, which takes the two
// extra placeholders 11 and 12.
bool HistoryStore::writeRows(const ReportSnapshot &snapshot, bool held, int &written) {
    QSqlQuery insert(database(m_connection));
    // A report of the same second replaces the one before; a held one never replaces a sample
    // (an accepted report is later than everything in the archive).
    insert.prepare(
        QStringLiteral("INSERT OR %1 INTO head(%2) SELECT ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ? %3")
            .arg(held ? QStringLiteral("IGNORE") : QStringLiteral("REPLACE"), SampleColumns,
                 held ? QStringLiteral("WHERE NOT EXISTS (SELECT 1 FROM archive WHERE "
                                       "series = ? AND time = ?)")
                      : QString()));
    QSqlQuery report(database(m_connection));
    report.prepare(QStringLiteral("INSERT OR IGNORE INTO reports(time) VALUES(?)"));
    // Recorded whether or not a row changed; samples() would not find a head sample whose time is
    // missing from reports.
    report.addBindValue(snapshot.time);
    if (!report.exec())
        return fail(tr("cannot write the history"), report.lastError());
    const auto keys = keysOf(snapshot);
    for (size_t s = 0; s < snapshot.sites.size(); ++s) {
        const std::vector<NodeRecord> &rows = snapshot.sites[s].rows;
        for (size_t r = 0; r < rows.size(); ++r) {
            const std::optional<qint64> id = seriesId(snapshot.account, keys[s][r], true);
            if (!id)
                return false;
            // Taken after seriesId(), which may insert into the hash and so invalidate references
            // into it.
            Series &series = m_series[key(snapshot.account, keys[s][r])];
            // A sample is stored only when a counter differs from the last one: counts of 5, 5 and
            // 7 in three reports leave samples for the first and the third. Readers fill the gap
            // with the last sample at or before a time.
            bool changed = !series.hasSample;
            for (int counter = 0; counter < 4 && !changed; ++counter)
                changed = rows[r].text(counter + 1) != series.last[size_t(counter)];
            if (!changed)
                continue;
            insert.bindValue(0, *id);
            insert.bindValue(1, snapshot.time);
            std::array<QString, 4> texts;
            for (int counter = 0; counter < 4; ++counter) {
                texts[size_t(counter)] = rows[r].text(counter + 1).toString();
                const std::optional<qint64> number =
                    HistorySample::numberOf(texts[size_t(counter)]);
                insert.bindValue(2 + counter, textValue(texts[size_t(counter)], number));
                insert.bindValue(6 + counter, numberValue(number));
            }
            insert.bindValue(10, held ? QVariant(1) : QVariant(QMetaType(QMetaType::Int)));
            if (held) {
                insert.bindValue(11, *id);
                insert.bindValue(12, snapshot.time);
            }
            if (!insert.exec())
                return fail(tr("cannot write the history"), insert.lastError());
            // No row affected means a held sample gave way to one already stored, so the cache
            // keeps its old counters.
            if (insert.numRowsAffected() < 1)
                continue;
            series.last = std::move(texts);
            series.hasSample = true;
            ++written;
        }
    }
    return true;
}

bool HistoryStore::releaseHeld(qint64 from, qint64 to) {
    QSqlQuery release(database(m_connection));
    // The run was ahead of everything accepted: it is in the head.
    release.prepare(QStringLiteral("UPDATE head SET held = NULL WHERE time >= ? AND time <= ? "
                                   "AND held = 1"));
    release.addBindValue(from);
    release.addBindValue(to);
    return release.exec() || fail(tr("cannot write the history"), release.lastError());
}

// Returns the number of samples stored, 0 when nothing changed, or -1 on failure. judge() decides
// whether the report's time is accepted or held for now; the rows, the release of a held run and
// the newest time are committed as one.
int HistoryStore::write(const ReportSnapshot &snapshot) {
    if (!m_open || !loadAccount(snapshot.account))
        return -1;
    QSqlDatabase db = database(m_connection);
    if (!db.transaction()) {
        fail(tr("cannot write the history"), db.lastError());
        return -1;
    }
    // judge() changes the timeline before the rows are in the file, so a copy is kept to put back
    // if the transaction fails.
    const HistoryTimeline timeline = m_timeline;
    const HistoryTimeline::Verdict verdict = m_timeline.judge(snapshot.time);
    int written = 0;
    bool ok = writeRows(snapshot, verdict == HistoryTimeline::Verdict::Held, written);
    if (ok && verdict == HistoryTimeline::Verdict::RunAccepted)
        ok = releaseHeld(m_timeline.runStart(), snapshot.time);
    // compact() counts its limits from the newest time, so a report that is only held must not
    // move it.
    if (ok && verdict != HistoryTimeline::Verdict::Held)
        ok = storeMeta(QStringLiteral("newest"), *m_timeline.newest());
    if (!ok || !db.commit()) {
        if (ok)
            fail(tr("cannot write the history"), db.lastError());
        db.rollback();
        m_timeline = timeline;
        // What the cache believes may not be in the file.
        m_series.clear();
        m_loadedAccounts.clear();
        return -1;
    }
    if (verdict == HistoryTimeline::Verdict::Held)
        qCInfo(lcHistory) << "report of" << snapshot.time << "held: the newest accepted is"
                          << *m_timeline.newest();
    forgetSeriesNotIn(snapshot);
    return written;
}

void HistoryStore::forgetSeriesNotIn(const ReportSnapshot &snapshot) {
    // What the store holds in memory across reports is bounded by one report: the series of
    // the report just written, and at most as many again (plus MaxSeriesKeptBesides) that
    // an earlier report had. A series let go of is looked up in the file when it comes back,
    // and writes its next sample whatever it holds.
    qsizetype inReport = 0;
    for (const ReportSnapshot::Site &site : snapshot.sites)
        inReport += qsizetype(site.rows.size());
    // For a report of 500 rows the cache may grow to 1000 entries plus MaxSeriesKeptBesides before
    // it is swept, so the set of keys is not built after each report.
    if (m_series.size() <= 2 * inReport + MaxSeriesKeptBesides)
        return;
    QSet<QString> keep;
    keep.reserve(inReport);
    const auto keys = keysOf(snapshot);
    for (const auto &siteKeys : keys)
        for (const HistorySeriesKey &seriesKey : siteKeys)
            keep.insert(key(snapshot.account, seriesKey));
    for (auto it = m_series.begin(); it != m_series.end();)
        it = keep.contains(it.key()) ? std::next(it) : m_series.erase(it);
    m_series.squeeze();
}

// Keeps the last sample of each local hour (or day) in [from, until) of every series, in one
// statement; held samples are neither thinned nor counted.
bool HistoryStore::thin(bool hourly, qint64 from, qint64 until) {
    if (from >= until)
        return true;
    if (!fillOffsets(from, until))
        return false;
    QSqlQuery remove(database(m_connection));
    // bucket is the number of the local hour or day. With an offset of 3600, the times 7300 and
    // 10700 both give hour 3, so 10700 gets place 1 and 7300 is deleted; 10800 begins hour 4.
    // Naming the series through IN lets SQLite seek in the archive's (series, time) key rather
    // than read the whole table.
    remove.prepare(QStringLiteral(
        "DELETE FROM archive WHERE (series, time) IN (SELECT series, time FROM (SELECT series, "
        "time, ROW_NUMBER() OVER (PARTITION BY series, bucket ORDER BY time DESC) AS place FROM "
        "(SELECT a.series, a.time, (a.time + (SELECT o.seconds FROM offsets o WHERE o.start <= "
        "a.time ORDER BY o.start DESC LIMIT 1)) / :size AS bucket FROM archive a WHERE a.series "
        "IN (SELECT id FROM series) AND a.time >= :from AND a.time < :until AND a.held IS NULL)) "
        "WHERE place > 1)"));
    remove.bindValue(QStringLiteral(":size"),
                     hourly ? HistoryRetention::Hour : HistoryRetention::Day);
    remove.bindValue(QStringLiteral(":from"), from);
    remove.bindValue(QStringLiteral(":until"), until);
    return run(remove, tr("cannot thin the history"));
}

// The zone's offsets from UTC in force from from to to, in a table of the connection's own, so
// that SQLite places each time in its own local hour and day.
bool HistoryStore::fillOffsets(qint64 from, qint64 to) {
    // A TEMP table belongs to this connection and is not written to the history file. It is
    // emptied first, as each call brings a span of its own.
    if (!exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS offsets(start INTEGER PRIMARY KEY, "
                             "seconds INTEGER NOT NULL)")) ||
        !exec(QStringLiteral("DELETE FROM offsets")))
        return false;
    QSqlQuery offset(database(m_connection));
    offset.prepare(QStringLiteral("INSERT OR REPLACE INTO offsets(start, seconds) VALUES(?, ?)"));
    // The first entry is the offset in force at from, so a time in the span finds a start at or
    // before it.
    for (const HistoryBuckets::Offset &change : m_buckets.offsetsBetween(from, to)) {
        offset.bindValue(0, change.from);
        offset.bindValue(1, change.seconds);
        if (!run(offset, tr("cannot thin the history")))
            return false;
    }
    return true;
}

bool HistoryStore::run(QSqlQuery &query, const QString &what) {
    return query.exec() || fail(what, query.lastError());
}

// Moves the head's samples before until (a whole local hour) into the archive, thinned on the
// way in one statement: of each series' local hour (local day before hourlyUntil) the last
// accepted sample goes, and every held one.
bool HistoryStore::moveToArchive(qint64 from, qint64 until, qint64 hourlyUntil) {
    QSqlDatabase db = database(m_connection);
    const QString what = tr("cannot thin the history");
    if (!fillOffsets(from, until))
        return false;
    QSqlQuery copy(db);
    // A held sample gets the bucket -time, which it shares with no other of its series, so it is
    // kept. Day numbers are raised by 1000000000 so that they do not meet hour numbers in one
    // partition: time 172800 at offset 0 is hour 48 but day bucket 1000000002. The rows go in
    // sorted by the archive's key, and IGNORE leaves a sample that is already there.
    copy.prepare(
        QStringLiteral(
            "INSERT OR IGNORE INTO archive(%1) SELECT %1 FROM (SELECT %1, ROW_NUMBER() OVER "
            "(PARTITION BY series, bucket ORDER BY time DESC) AS place FROM (SELECT %1, CASE WHEN "
            "held IS NOT NULL THEN -time WHEN time >= :hourly THEN (time + local) / 3600 ELSE "
            "(time + local) / 86400 + 1000000000 END AS bucket FROM (SELECT h.*, (SELECT o.seconds "
            "FROM offsets o WHERE o.start <= h.time ORDER BY o.start DESC LIMIT 1) AS local FROM "
            "head h WHERE h.time < :until))) WHERE place = 1 ORDER BY series, time")
            .arg(SampleColumns));
    copy.bindValue(QStringLiteral(":hourly"), hourlyUntil);
    copy.bindValue(QStringLiteral(":until"), until);
    QSqlQuery drop(db);
    drop.prepare(QStringLiteral("DELETE FROM head WHERE time < ?"));
    drop.addBindValue(until);
    QSqlQuery reports(db);
    reports.prepare(QStringLiteral("DELETE FROM reports WHERE time < ?"));
    reports.addBindValue(until);
    return run(copy, what) && run(drop, what) && run(reports, what);
}

// Held samples go as well once they are too old; the series rows stay, so a row that returns keeps
// its id.
bool HistoryStore::expire(qint64 until) {
    QSqlDatabase db = database(m_connection);
    QSqlQuery archive(db);
    archive.prepare(QStringLiteral("DELETE FROM archive WHERE series IN (SELECT id FROM series) "
                                   "AND time < ?"));
    archive.addBindValue(until);
    QSqlQuery head(db);
    head.prepare(QStringLiteral("DELETE FROM head WHERE time < ?"));
    head.addBindValue(until);
    const QString what = tr("cannot thin the history");
    return run(archive, what) && run(head, what);
}

// Returns true also when there was nothing to do: without an accepted report, or, unless force is
// set, with the last pass less than an hour back. False means a failure or a store that is not
// open.
bool HistoryStore::compact(bool force) {
    if (!m_open)
        return false;
    if (!m_timeline.newest())
        return true;
    // A report up to a day ahead is accepted: retention starts a day before the newest.
    const qint64 trusted = *m_timeline.newest() - HistoryTimeline::Tolerance;
    QSqlDatabase db = database(m_connection);
    QSqlQuery last(db);
    if (!last.exec(QStringLiteral("SELECT value FROM meta WHERE key = 'compacted'")))
        return fail(tr("cannot read the history"), last.lastError());
    const qint64 lastPass = last.next() ? last.value(0).toLongLong() : 0;
    last.finish();
    // With the last pass at 10000, a trusted time of 12000 is skipped and 13600 runs. A trusted
    // time before the last pass runs too, and then since is 0 and the whole spans are read.
    if (!force && lastPass > 0 && trusted >= lastPass &&
        trusted - lastPass < HistoryRetention::CompactionInterval)
        return true;

    using R = HistoryRetention;
    // With trusted at day 2000, samples from day 1997 on stay whole, those from 1910 to 1997 are
    // thinned to hours, those from 905 to 1910 to days, and those before 905 are deleted.
    const qint64 fullUntil = trusted - R::FullDays * R::Day;
    const qint64 hourlyUntil = trusted - R::HourlyDays * R::Day;
    const qint64 dailyUntil = trusted - R::DailyDays * R::Day;
    QSqlQuery oldest(db);
    if (!oldest.exec(QStringLiteral("SELECT MIN(time) FROM head")))
        return fail(tr("cannot read the history"), oldest.lastError());
    const std::optional<qint64> oldestHead =
        oldest.next() && !oldest.isNull(0) ? std::optional<qint64>(oldest.value(0).toLongLong())
                                           : std::nullopt;
    oldest.finish();
    // The head goes into the archive once a day (or when forced), whole local hours of it:
    // each series' pages are written once for a day of reports.
    const qint64 moveUntil = m_buckets.hourStart(fullUntil);
    // With trusted at day 2000, the head waits until its oldest sample is before day 1996; then
    // what lies before the hour of the day 1997 limit moves. Ending at a whole hour keeps one hour
    // from being split between two moves, each of which would keep a last sample of its own.
    const bool move =
        oldestHead && *oldestHead < moveUntil && (force || *oldestHead < fullUntil - R::Day);
    // Earlier passes thinned what was older than their own limits already: each pass starts
    // at the bucket the last one's limit lay in, so it reads what it thins and little more.
    const qint64 since = lastPass > 0 && lastPass <= trusted ? lastPass : 0;
    // After a pass two hours ago, this starts about three days and two hours back instead of
    // ninety days. It goes back to the start of an hour because the last limit may have cut that
    // hour, and the sample kept then need not be its last.
    const qint64 hourlyFrom =
        std::max(hourlyUntil, since > 0 ? m_buckets.hourStart(since - R::FullDays * R::Day) : 0);
    const qint64 dailyFrom =
        std::max(dailyUntil, since > 0 ? m_buckets.dayStart(since - R::HourlyDays * R::Day) : 0);
    if (!db.transaction())
        return fail(tr("cannot thin the history"), db.lastError());
    // The move comes first, so that thin() and expire() see the moved samples in the archive; the
    // compacted time is in the same transaction, so a pass that fails is repeated from the same
    // place.
    const bool ok = (!move || moveToArchive(*oldestHead, moveUntil, hourlyUntil)) &&
                    thin(true, hourlyFrom, fullUntil) && thin(false, dailyFrom, hourlyUntil) &&
                    expire(dailyUntil) && storeMeta(QStringLiteral("compacted"), trusted);
    if (!ok || !db.commit()) {
        // When a step failed it has reported its error already; only a failed commit is still to
        // be reported.
        const bool failedHere = ok;
        db.rollback();
        return failedHere ? fail(tr("cannot thin the history"), db.lastError()) : false;
    }
    return true;
}

// Returns a table shaped like the snapshot, with an empty trend for a row without numbers in the
// last two days, or nothing on failure. Two days are read for one day of curve, so that the value
// a day ago can come from a sample taken before it.
std::optional<TrendTable> HistoryStore::trends(const ReportSnapshot &snapshot, qint64 now) {
    if (!m_open || !loadAccount(snapshot.account))
        return std::nullopt;
    // The first counters of the account's rows over the last two days, by series.
    struct Point {
        qint64 time;
        qint64 value;
    };
    QHash<qint64, std::vector<Point>> points;
    const qint64 from = now - 2 * TrendSpan;
    // The head, in time order, holds the last days; the archive is read (by series) only for
    // what lies before the head's first sample.
    QSqlQuery oldest(database(m_connection));
    if (!oldest.exec(QStringLiteral("SELECT MIN(time) FROM head"))) {
        fail(tr("cannot read the history"), oldest.lastError());
        return std::nullopt;
    }
    const bool headCovers =
        oldest.next() && !oldest.isNull(0) && oldest.value(0).toLongLong() <= from;
    oldest.finish();
    // Only the first counter is read, and a sample in which it is not a whole number adds no
    // point.
    QStringList statements{QStringLiteral(
        "SELECT x.series, x.time, x.n1 FROM head x JOIN series s ON s.id = x.series WHERE "
        "s.account = ? AND x.time > ? AND x.time <= ? AND x.n1 IS NOT NULL")};
    if (!headCovers)
        statements << QStringLiteral(
            "SELECT series, time, n1 FROM archive WHERE series IN (SELECT id FROM series WHERE "
            "account = ?) AND time > ? AND time <= ? AND n1 IS NOT NULL");
    for (const QString &statement : statements) {
        QSqlQuery query(database(m_connection));
        query.setForwardOnly(true);
        query.prepare(statement);
        query.addBindValue(snapshot.account);
        query.addBindValue(from);
        query.addBindValue(now);
        if (!query.exec()) {
            fail(tr("cannot read the history"), query.lastError());
            return std::nullopt;
        }
        while (query.next())
            points[query.value(0).toLongLong()].push_back(
                Point{query.value(1).toLongLong(), query.value(2).toLongLong()});
    }
    // The head's points are read before the archive's, so each series must be put in time order
    // for the binary search below.
    for (std::vector<Point> &series : points)
        std::sort(series.begin(), series.end(),
                  [](const Point &a, const Point &b) { return a.time < b.time; });

    TrendTable table;
    table.reserve(snapshot.sites.size());
    const qint64 dayAgo = now - TrendSpan;
    const auto keys = keysOf(snapshot);
    for (size_t s = 0; s < snapshot.sites.size(); ++s) {
        std::vector<RowTrend> rows(snapshot.sites[s].rows.size());
        for (size_t r = 0; r < rows.size(); ++r) {
            const std::optional<qint64> id = seriesId(snapshot.account, keys[s][r], false);
            if (!id)
                continue;
            const auto found = points.constFind(*id);
            if (found == points.constEnd())
                continue;
            const std::vector<Point> &series = *found;
            // The value at a time: the last sample at or before it.
            auto valueAt = [&series](qint64 time) -> std::optional<qint64> {
                // With samples 5 at time 100 and 8 at time 200, time 150 gives 5, 200 gives 8 and
                // 50 gives none. upper_bound() finds the first later sample, and the one before it
                // is in force.
                const auto after =
                    std::upper_bound(series.begin(), series.end(), time,
                                     [](qint64 t, const Point &point) { return t < point.time; });
                if (after == series.begin())
                    return std::nullopt;
                return std::prev(after)->value;
            };
            RowTrend &trend = rows[r];
            // One value an hour from a day ago to now. Hours before the first sample are left out
            // rather than drawn as zero: a series begun ten hours ago gets 11 points.
            for (int step = 0; step <= SparklinePoints; ++step) {
                const std::optional<qint64> value =
                    valueAt(dayAgo + TrendSpan * step / SparklinePoints);
                if (value)
                    trend.points << double(*value);
            }
            const std::optional<qint64> current = valueAt(now);
            const std::optional<qint64> yesterday = valueAt(dayAgo);
            // Needs both ends, so a row first seen less than a day ago shows no change rather than
            // a jump from zero.
            if (current && yesterday)
                trend.change = *current - *yesterday;
        }
        table.push_back(std::move(rows));
    }
    return table;
}

// Asks the file for the id and leaves the cache alone. A series the file does not know gives an
// empty list, an error gives nothing.
std::optional<std::vector<HistorySample>> HistoryStore::samples(const QString &account,
                                                                const HistorySeriesKey &seriesKey,
                                                                qint64 from, qint64 to) {
    if (!m_open)
        return std::nullopt;
    QSqlQuery lookup(database(m_connection));
    lookup.prepare(QStringLiteral("SELECT id FROM series WHERE account = ? AND site = ? AND "
                                  "site_place = ? AND label = ? AND row_place = ?"));
    lookup.addBindValue(account);
    lookup.addBindValue(seriesKey.site);
    lookup.addBindValue(seriesKey.sitePlace);
    lookup.addBindValue(seriesKey.label);
    lookup.addBindValue(seriesKey.rowPlace);
    if (!lookup.exec()) {
        fail(tr("cannot read the history"), lookup.lastError());
        return std::nullopt;
    }
    if (!lookup.next())
        return std::vector<HistorySample>();
    const qint64 id = lookup.value(0).toLongLong();
    lookup.finish();

    // From each of archive and head: the last sample before from, then those from from to to.
    // The head is keyed by time first: it is looked up at each report's time.
    const QString columns = QStringLiteral("time, t1, t2, t3, t4, n1, n2, n3, n4");
    const QString archive = QStringLiteral(
        "SELECT * FROM (SELECT %1 FROM archive WHERE series = :id AND time < :from ORDER BY "
        "time DESC LIMIT 1) UNION ALL SELECT * FROM (SELECT %1 FROM archive WHERE series = :id "
        "AND time >= :from AND time <= :to)");
    // Taking the times from reports gives SQLite whole (time, series) keys to look up; the series
    // alone would make it scan the head.
    const QString head = QStringLiteral(
        "SELECT * FROM (SELECT %1 FROM head WHERE series = :id AND time IN (SELECT time FROM "
        "reports WHERE time < :from) ORDER BY time DESC LIMIT 1) UNION ALL SELECT * FROM "
        "(SELECT %1 FROM head WHERE series = :id AND time IN (SELECT time FROM reports WHERE "
        "time >= :from AND time <= :to))");
    std::vector<HistorySample> result;
    for (const QString &statement : {archive, head}) {
        QSqlQuery query(database(m_connection));
        query.setForwardOnly(true);
        query.prepare(statement.arg(columns));
        query.bindValue(QStringLiteral(":id"), id);
        query.bindValue(QStringLiteral(":from"), from);
        query.bindValue(QStringLiteral(":to"), to);
        if (!query.exec()) {
            fail(tr("cannot read the history"), query.lastError());
            return std::nullopt;
        }
        readSamples(query, result);
    }
    std::sort(result.begin(), result.end(),
              [](const HistorySample &a, const HistorySample &b) { return a.time < b.time; });
    // Only the later of the two samples before from is the one in force when the span starts.
    const auto firstInSpan = std::find_if(
        result.begin(), result.end(), [from](const HistorySample &s) { return s.time >= from; });
    // With from at 100, a sample at 40 from the archive and one at 90 from the head, the first
    // sample in the span is at index 2, so 40 goes and 90 stays. With none in the span,
    // firstInSpan is the end, and again only 90 is left.
    if (firstInSpan - result.begin() > 1)
        result.erase(result.begin(), firstInSpan - 1);
    return result;
}

void HistoryStore::readSamples(QSqlQuery &query, std::vector<HistorySample> &result) {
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
}

bool HistoryStore::forget() {
    if (!m_open)
        return false;
    // Cached ids would point at deleted series, so the memory is emptied along with the tables.
    m_series.clear();
    m_loadedAccounts.clear();
    m_timeline.reset();
    // VACUUM cannot run inside a transaction, so the statements run one by one. It rewrites the
    // file without the freed pages, and the checkpoint then asks for the log to be cut to zero
    // length. The layout number is not touched, so the emptied file still counts as a history.
    return exec(QStringLiteral("DELETE FROM head")) &&
           exec(QStringLiteral("DELETE FROM archive")) &&
           exec(QStringLiteral("DELETE FROM reports")) &&
           exec(QStringLiteral("DELETE FROM series")) && exec(QStringLiteral("DELETE FROM meta")) &&
           exec(QStringLiteral("VACUUM")) &&
           exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}
