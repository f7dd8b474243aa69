// vantiro-history-backfill: fills a history file with the reports the reference service's
// history demo would have given over the last days, every 10 minutes, so that the trend
// column and the chart have a past to show from the first report on (scripts/run.sh, the
// README's pictures).
//
// vantiro-history-backfill --history FILE [--account NAME] [--days N] [--silent-from TIME]
//   --silent-from: as the service's option of that name (the first site stops counting then).
#include "Accounts.h"
#include "ReportGenerator.h"
#include "Windows1252.h"
#include "history/HistoryStore.h"
#include "history/ReportSnapshot.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>
#include <cstdio>
#include <optional>

namespace {

ReportSnapshot snapshotOf(const std::vector<ReportSite> &sites, const QString &account,
                          qint64 time) {
    ReportSnapshot snapshot;
    snapshot.account = account;
    snapshot.time = time;
    for (const ReportSite &site : sites) {
        ReportSnapshot::Site kept{QString::fromStdString(Windows1252::toUtf8(site.name)), {}};
        for (const ReportRow &row : site.rows)
            kept.rows.push_back(NodeRecord(
                TNodeData{QString::fromStdString(row.label), QString::number(row.pageViews),
                          QString::number(row.uniqueVisitors), QString::number(row.returnVisitors),
                          QString::number(row.totalVisitors), 1}));
        snapshot.sites.push_back(std::move(kept));
    }
    return snapshot;
}

int fail(const QString &text) {
    std::fprintf(stderr, "vantiro-history-backfill: %s\n", qPrintable(text));
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QString path;
    QString account = QStringLiteral("demo");
    int days = 8;
    std::optional<qint64> silentFrom;
    const QStringList arguments = app.arguments().mid(1);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &option = arguments[i];
        if (i + 1 >= arguments.size())
            return fail(option + QStringLiteral(" needs a value"));
        const QString value = arguments[++i];
        if (option == QStringLiteral("--history"))
            path = value;
        else if (option == QStringLiteral("--account"))
            account = value;
        else if (option == QStringLiteral("--days"))
            days = qBound(1, value.toInt(), 90);
        else if (option == QStringLiteral("--silent-from"))
            silentFrom = value.toLongLong();
        else
            return fail(QStringLiteral("unknown option ") + option);
    }
    if (path.isEmpty())
        return fail(QStringLiteral("usage: vantiro-history-backfill --history FILE "
                                   "[--account NAME] [--days N] [--silent-from TIME]"));

    HistoryStore store(path);
    if (!store.open())
        return fail(store.lastError());
    qint64 time = 0;
    ReportGenerator reports;
    reports.setHistoryDemo([&time] { return static_cast<long long>(time); });
    if (silentFrom)
        reports.setFirstSiteSilentFrom(*silentFrom);
    const Account demo{account.toStdString(), {}, std::nullopt};
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    int written = 0;
    for (time = now - qint64(days) * 86400; time < now; time += 600) {
        const int samples = store.write(snapshotOf(reports.report(demo, 0), account, time));
        if (samples < 0 || !store.compact())
            return fail(store.lastError());
        written += samples;
    }
    std::printf("%d samples of %d days written to %s\n", written, days, qPrintable(path));
    return 0;
}
