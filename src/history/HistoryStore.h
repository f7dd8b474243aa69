#pragma once

#include "history/HistoryBuckets.h"
#include "history/HistorySample.h"
#include "history/HistorySeriesKey.h"
#include "history/HistoryTimeline.h"
#include "report/RowTrend.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QString>
#include <array>
#include <optional>
#include <vector>

struct ReportSnapshot;
class QSqlError;
class QSqlQuery;

// The history of reports in one SQLite file (Qt SQL's QSQLITE driver), used from one thread:
// one series per row (HistorySeriesKey), a sample of a series only when its counters changed
// since its last sample, thinned by compact() as HistoryRetention says, measured against the
// newest report time the store accepted (HistoryTimeline). Reports it does not accept are kept
// as held samples: read like any other, never thinned.
//
// Every call returns whether it worked; after a failure lastError() says why and failure() what
// kind it was; the store should then be closed and opened again. A file of an older layout is
// brought up to date when it is opened; a file of a newer one is refused.
class HistoryStore {
    Q_DECLARE_TR_FUNCTIONS(HistoryStore)

public:
    // 1: texts only. 2: the counters' numbers beside their texts, a text kept only where it
    // is not the number's own. 3: series keyed by the places of the site and the row among
    // their namesakes; held samples marked; the newest accepted time kept.
    static constexpr int SchemaVersion = 3;
    // Series held in memory beyond twice the last report's (see forgetSeriesNotIn).
    static constexpr qsizetype MaxSeriesKeptBesides = 1024;
    // How many series the store holds in memory now.
    qsizetype seriesInMemory() const { return m_series.size(); }

    enum class Failure {
        None,
        // Locked by another program, a full disk, a read that failed: it may pass.
        Passing,
        // Not a history: a damaged file, or another program's database.
        Damaged,
        // A newer layout, or a symbolic link at the file's place: left alone.
        Refused,
    };

    explicit HistoryStore(const QString &path, int busyTimeoutMs = 2000);
    ~HistoryStore();
    HistoryStore(const HistoryStore &) = delete;
    HistoryStore &operator=(const HistoryStore &) = delete;

    bool open();
    bool isOpen() const { return m_open; }
    QString lastError() const { return m_error; }
    Failure failure() const { return m_failure; }
    QString path() const { return m_path; }
    // The zone whose hours and days the thinning keeps (the system's by default).
    void setTimeZone(const QTimeZone &zone) { m_buckets = HistoryBuckets(zone); }

    // Writes the rows of snapshot whose counters changed, in one transaction; returns the
    // number of samples written, or -1.
    int write(const ReportSnapshot &snapshot);
    // Thins old samples when the last pass is CompactionInterval or more ago (or force).
    bool compact(bool force = false);
    // The newest report time accepted, none before the first report.
    std::optional<qint64> newestAccepted() const { return m_timeline.newest(); }
    // The trends of snapshot's rows at now, in its order.
    std::optional<TrendTable> trends(const ReportSnapshot &snapshot, qint64 now);
    // A row's samples from from to to, with the last sample before from first when there is
    // one (the value the span starts with).
    std::optional<std::vector<HistorySample>>
    samples(const QString &account, const HistorySeriesKey &key, qint64 from, qint64 to);
    // Deletes every sample and series and gives the space back.
    bool forget();

    // The keys of a report's rows, by site and row in report order.
    static std::vector<std::vector<HistorySeriesKey>> keysOf(const ReportSnapshot &snapshot);

private:
    struct Series {
        qint64 id = 0;
        std::array<QString, 4> last;
        bool hasSample = false;
    };

    bool fail(const QString &what, const QSqlError &error);
    bool fail(const QString &what, const QString &detail, Failure failure = Failure::Passing);
    bool exec(const QString &statement);
    bool checkLayout(int &found);
    bool migrate(int found);
    bool createSchema();
    bool createHead();
    void storeLast(const QString &account, const QSqlQuery &query);
    bool run(QSqlQuery &query, const QString &what);
    bool moveToArchive(qint64 from, qint64 until, qint64 hourlyUntil);
    bool expire(qint64 until);
    static void readSamples(QSqlQuery &query, std::vector<HistorySample> &result);
    bool migrateToPlaces();
    bool readNewest();
    bool storeMeta(const QString &key, qint64 value);
    bool loadAccount(const QString &account);
    std::optional<qint64> seriesId(const QString &account, const HistorySeriesKey &key,
                                   bool create);
    bool writeRows(const ReportSnapshot &snapshot, bool held, int &written);
    void forgetSeriesNotIn(const ReportSnapshot &snapshot);
    bool releaseHeld(qint64 from, qint64 to);
    bool thin(bool hourly, qint64 from, qint64 until);
    bool fillOffsets(qint64 from, qint64 to);
    static QString key(const QString &account, const HistorySeriesKey &key);

    QString m_path;
    QString m_connection;
    int m_busyTimeoutMs;
    bool m_open = false;
    QString m_error;
    Failure m_failure = Failure::None;
    HistoryTimeline m_timeline;
    HistoryBuckets m_buckets;
    // The series held in memory, with their last counters (see forgetSeriesNotIn).
    QHash<QString, Series> m_series;
    QSet<QString> m_loadedAccounts;
};
