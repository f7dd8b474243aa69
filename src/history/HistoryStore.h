#pragma once

#include "history/HistorySample.h"
#include "report/RowTrend.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QString>
#include <array>
#include <optional>
#include <vector>

struct ReportSnapshot;
class QSqlQuery;

// The history of reports in one SQLite file (Qt SQL's QSQLITE driver), used from one thread:
// one series per (account, site, row label), a sample of a series only when its counters
// changed since its last sample, thinned by compact() as HistoryRetention says.
//
// Every call returns whether it worked; after a failure lastError() says why (a damaged file,
// a file another program holds locked, a full disk) and the store should not be used again.
// A file of an older layout is brought up to date when it is opened (migration); a file of a
// newer one is refused.
class HistoryStore {
    Q_DECLARE_TR_FUNCTIONS(HistoryStore)

public:
    // 1: texts only. 2: the counters' numbers beside their texts, a text kept only where it
    // is not the number's own.
    static constexpr int SchemaVersion = 2;

    explicit HistoryStore(const QString &path, int busyTimeoutMs = 2000);
    ~HistoryStore();
    HistoryStore(const HistoryStore &) = delete;
    HistoryStore &operator=(const HistoryStore &) = delete;

    bool open();
    bool isOpen() const { return m_open; }
    QString lastError() const { return m_error; }
    QString path() const { return m_path; }

    // Writes the rows of snapshot whose counters changed, in one transaction; returns the
    // number of samples written, or -1.
    int write(const ReportSnapshot &snapshot);
    // Thins old samples when the last pass is CompactionInterval or more ago (or force).
    bool compact(qint64 now, int utcOffset, bool force = false);
    // The trends of snapshot's rows at now, in its order.
    std::optional<TrendTable> trends(const ReportSnapshot &snapshot, qint64 now);
    // A row's samples from from to to, with the last sample before from first when there is
    // one (the value the span starts with).
    std::optional<std::vector<HistorySample>> samples(const QString &account, const QString &site,
                                                      const QString &label, qint64 from, qint64 to);
    // Deletes every sample and series and gives the space back.
    bool forget();

    // The label a row's series is kept under: its label, with its place among equal labels of
    // its site added from the second on.
    static QString seriesLabel(const QString &label, int occurrence);

private:
    struct Series {
        qint64 id = 0;
        std::array<QString, 4> last;
        bool hasSample = false;
    };

    bool fail(const QString &what, const QSqlQuery &query);
    bool fail(const QString &what, const QString &detail);
    bool exec(const QString &statement);
    bool migrate();
    bool createSchema();
    bool loadAccount(const QString &account);
    std::optional<qint64> seriesId(const QString &account, const QString &site,
                                   const QString &label, bool create);
    static QString key(const QString &account, const QString &site, const QString &label);

    QString m_path;
    QString m_connection;
    int m_busyTimeoutMs;
    bool m_open = false;
    QString m_error;
    QHash<QString, Series> m_series;
    QSet<QString> m_loadedAccounts;
};
