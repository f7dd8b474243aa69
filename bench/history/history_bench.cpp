// The history of reports: what keeping a report costs the GUI thread and in all, what
// opening the chart of a row with a year of samples costs, and how large the file grows.
//
// history_bench [sites [rows]]   (2000 and 25 unless given)
//   VANTIRO_BENCH_ONLY=keep|chart|day|year runs only that part.
//
// 1. A report of sites x rows is kept three times (first, every row changed, a tenth of the
//    rows changed): the GUI thread's share (taking the tree's records, in pieces with the event
//    loop running between them: the longest piece, against taking them all at once) and the
//    time until the history's thread has written it and answered with the trends, and the GUI
//    thread's share of putting those trends into the tree. Budget: 10 ms on the GUI thread.
// 2. The chart window of a row with a year of samples, as retention leaves them: from the
//    request until its four charts have their lines. Budget: 100 ms.
// 3. The file after a simulated year of an account of 20 sites x 25 rows: every sample that
//    retention keeps after a year (every 10 minutes for 3 days, hourly for 87 more days, daily
//    for 275 more), written in time order with a compaction pass after every report, and the
//    size per site; a 2,000-site account is 100 times the series. Twice:
//    with the rows changing as the service's do (today, week, month and total at every report,
//    the days before once a day) and with every row changing at every report.
#include "history/HistoryRecorder.h"
#include "history/HistoryRetention.h"
#include "history/HistoryStore.h"
#include "history/ReportSnapshot.h"
#include "history/ReportSnapshotTaker.h"
#include "history/TrendChartView.h"
#include "history/TrendChartWindow.h"
#include "report/ReportTreeModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <random>
#include <time.h>

namespace {

constexpr qint64 Now = 1800000000;

void fill(ReportTreeModel &model, int sites, int rows, std::mt19937 &random, int changedPercent,
          bool first) {
    model.beginBatch();
    if (first) {
        for (int s = 0; s < sites; ++s) {
            const QModelIndex site = model.appendSite();
            model.setNodeData(
                site, TNodeData{QStringLiteral("site%1.example.com").arg(s), {}, {}, {}, {}, 0});
            for (int r = 0; r < rows; ++r)
                model.appendRow(site);
        }
    }
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<int> count(0, 99999);
    for (int s = 0; s < sites; ++s) {
        const QModelIndex site = model.index(s, 0);
        for (int r = 0; r < rows; ++r) {
            if (!first && percent(random) >= changedPercent)
                continue;
            auto text = [&] { return QString::number(count(random)); };
            model.setNodeData(
                model.index(r, 0, site),
                TNodeData{QStringLiteral("Row %1").arg(r), text(), text(), text(), text(), 1});
        }
    }
    model.endBatch();
}

void keepReports(int sites, int rows) {
    QTemporaryDir folder;
    ReportTreeModel model;
    HistoryRecorder recorder(folder.filePath(QStringLiteral("history.sqlite")));
    QSignalSpy trends(&recorder, &HistoryRecorder::trendsReady);
    std::mt19937 random(7);
    const struct {
        const char *name;
        int changed;
    } reports[] = {{"first report", 100}, {"every row changed", 100}, {"a tenth changed", 10}};
    bool first = true;
    qint64 time = Now;
    std::printf("keeping a report of %d x %d rows\n", sites, rows);
    for (const auto &report : reports) {
        fill(model, sites, rows, random, report.changed, first);
        first = false;
        QElapsedTimer total;
        total.start();
        // The window takes the report's records in pieces between its other events: the
        // longest piece is what keeping the report adds to a freeze; all of them together
        // are shown too. The whole copy at once is the baseline.
        QElapsedTimer whole;
        whole.start();
        const ReportSnapshot wholeCopy = ReportSnapshot::of(model, QStringLiteral("demo"), time);
        const double wholeMs = whole.nsecsElapsed() / 1e6;
        ReportSnapshotTaker taker;
        QObject::connect(&taker, &ReportSnapshotTaker::taken, &recorder,
                         [&recorder](const std::shared_ptr<const ReportSnapshot> &snapshot) {
                             recorder.record(snapshot);
                         });
        double guiMs = 0;
        double piecesMs = 0;
        int pieces = 0;
        taker.start(model, QStringLiteral("demo"), time);
        while (taker.isTaking()) {
            QElapsedTimer piece;
            piece.start();
            QCoreApplication::processEvents();
            const double ms = piece.nsecsElapsed() / 1e6;
            guiMs = std::max(guiMs, ms);
            piecesMs += ms;
            ++pieces;
        }
        std::printf("  %-18s taking the records: longest piece %.2f ms of %d (%.1f ms in all; "
                    "all at once: %.1f ms, %d rows)\n",
                    report.name, guiMs, pieces, piecesMs, wholeMs, wholeCopy.rowCount());
        if (!trends.wait(120000)) {
            std::printf("  %s: no answer\n", report.name);
            return;
        }
        const double totalMs = total.nsecsElapsed() / 1e6;
        QElapsedTimer apply;
        apply.start();
        model.setTrends(trends.takeLast().at(0).value<SharedTrendTable>());
        const double applyMs = apply.nsecsElapsed() / 1e6;
        std::printf("  %-18s GUI thread %6.2f ms (longest piece) + %6.2f ms (trends into the "
                    "tree) = %.2f x the 10 ms budget; written and answered after %8.1f ms\n",
                    report.name, guiMs, applyMs, (guiMs + applyMs) / 10.0, totalMs);
        time += 600;
    }
    std::printf("  file: %.1f MB\n",
                QFileInfo(folder.filePath(QStringLiteral("history.sqlite"))).size() / 1e6);
}

// How the rows of a simulated account change: every row at every report (the worst case), or
// as the service's rows do: the first row (today) and the last three (week, month, total) at
// every report, the days before today once a day.
enum class Changes { EveryRow, AsTheService };

bool changesAtEveryReport(int row, int rows, Changes changes) {
    return changes == Changes::EveryRow || row == 0 || row >= rows - 3;
}

ReportSnapshot snapshotAt(qint64 time, int sites, int rows, qint64 value, Changes changes) {
    ReportSnapshot snapshot;
    snapshot.account = QStringLiteral("demo");
    snapshot.time = time;
    const qint64 day = time / HistoryRetention::Day;
    for (int s = 0; s < sites; ++s) {
        ReportSnapshot::Site site{QStringLiteral("site%1.example.com").arg(s), {}};
        for (int r = 0; r < rows; ++r) {
            const QString text =
                QString::number((changesAtEveryReport(r, rows, changes) ? value : day) * 10 + r);
            site.rows.push_back(
                NodeRecord(TNodeData{QStringLiteral("Row %1").arg(r), text, text, text, text, 1}));
        }
        snapshot.sites.push_back(std::move(site));
    }
    return snapshot;
}

// Writes a year of sites x rows as retention leaves it; returns the file's size and the number
// of samples in it.
struct SimulatedYear {
    qint64 bytes = -1;
    qint64 samples = 0;
};

SimulatedYear simulateYear(const QString &path, int sites, int rows, Changes changes) {
    SimulatedYear year;
    {
        HistoryStore store(path);
        if (!store.open())
            return year;
        using R = HistoryRetention;
        qint64 value = 0;
        // Compacted after every report, as the program does.
        for (qint64 day = 365; day > R::HourlyDays; --day) {
            year.samples +=
                store.write(snapshotAt(Now - day * R::Day, sites, rows, ++value, changes));
            store.compact();
        }
        for (qint64 hour = R::HourlyDays * 24; hour > R::FullDays * 24; --hour) {
            year.samples +=
                store.write(snapshotAt(Now - hour * R::Hour, sites, rows, ++value, changes));
            store.compact();
        }
        for (qint64 step = R::FullDays * 144; step >= 0; --step) {
            const qint64 time = Now - step * 600;
            year.samples += store.write(snapshotAt(time, sites, rows, ++value, changes));
            store.compact();
        }
    }
    year.bytes = QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size();
    return year;
}

qint64 bytesWritten() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("write_bytes:"))
            return line.mid(12).trimmed().toLongLong();
    return -1;
}

double threadCpuMs() {
    timespec spent{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent);
    return double(spent.tv_sec) * 1e3 + double(spent.tv_nsec) / 1e6;
}

// What the history's thread does for one report: write, compact, work out the trends.
struct ReportCost {
    qint64 bytes = 0;
    double cpuMs = 0;
    double compactMs = 0;
};

ReportCost keepOne(HistoryStore &store, const ReportSnapshot &report) {
    const qint64 bytesBefore = bytesWritten();
    const double cpuBefore = threadCpuMs();
    store.write(report);
    QElapsedTimer compaction;
    compaction.start();
    store.compact();
    const double compactMs = compaction.nsecsElapsed() / 1e6;
    store.trends(report, report.time);
    return ReportCost{bytesWritten() - bytesBefore, threadCpuMs() - cpuBefore, compactMs};
}

// 4. A simulated year of sites x rows (rows changing as the service's do), then the program's
//    next report, a whole day of reports (144, with every compaction they bring), and, after
//    a week with the program off, a day of reports again: bytes written (/proc/self/io), the
//    CPU of the thread that uses the store, the longest compaction, the WAL.
void dayWithTheYear(int sites, int rows) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("history.sqlite"));
    QElapsedTimer timer;
    timer.start();
    const SimulatedYear year = simulateYear(path, sites, rows, Changes::AsTheService);
    std::printf("a simulated year of %d x %d: %.1f MB, %lld samples, %.1f bytes per sample "
                "(simulated in %.0f s)\n",
                sites, rows, year.bytes / 1e6, static_cast<long long>(year.samples),
                double(year.bytes) / double(std::max<qint64>(1, year.samples)),
                timer.elapsed() / 1e3);
    HistoryStore store(path);
    if (!store.open()) {
        std::printf("  cannot open: %s\n", qPrintable(store.lastError()));
        return;
    }
    qint64 value = 1000000;
    auto runDay = [&](qint64 from, const char *title, int reports) {
        ReportCost day;
        double longestCompaction = 0;
        double longestCpu = 0;
        for (int report = 0; report < reports; ++report) {
            const ReportCost cost = keepOne(store, snapshotAt(from + report * 600, sites, rows,
                                                              ++value, Changes::AsTheService));
            day.bytes += cost.bytes;
            day.cpuMs += cost.cpuMs;
            longestCompaction = std::max(longestCompaction, cost.compactMs);
            longestCpu = std::max(longestCpu, cost.cpuMs);
        }
        std::printf("  %s: %.1f MB written (%.2f MB per report), CPU %.1f ms per report "
                    "(longest %.1f ms), longest compaction %.1f ms; WAL %.1f MB\n",
                    title, day.bytes / 1e6, day.bytes / 1e6 / reports, day.cpuMs / reports,
                    longestCpu, longestCompaction,
                    QFileInfo(path + QStringLiteral("-wal")).size() / 1e6);
    };
    const ReportCost next =
        keepOne(store, snapshotAt(Now + 600, sites, rows, ++value, Changes::AsTheService));
    std::printf("  the next report: %.2f MB written, CPU %.1f ms, compaction %.1f ms\n",
                next.bytes / 1e6, next.cpuMs, next.compactMs);
    runDay(Now + 1200, "a day of reports (144)", 144);
    // The first report after the week is held until a day of reports bears its clock out;
    // the compaction then thins the week at once.
    runDay(Now + 8 * HistoryRetention::Day, "after a week off, a day and a report (145)", 145);
    std::printf("  file: %.1f MB\n", QFileInfo(path).size() / 1e6);
}

void openChart() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("history.sqlite"));
    simulateYear(path, 1, 1, Changes::EveryRow);
    QElapsedTimer timer;
    timer.start();
    TrendChartWindow window(path);
    window.showSeries(
        QStringLiteral("demo"),
        HistorySeriesKey{QStringLiteral("site0.example.com"), QStringLiteral("Row 0")}, Now);
    window.setSpan(TrendSeries::Span::Year);
    const double ms = timer.nsecsElapsed() / 1e6;
    std::printf("chart of a row with a year of samples (%zu points): %.1f ms, %.2f x the 100 ms "
                "budget\n",
                window.chart(0)->currentLine().size(), ms, ms / 100.0);
}

void yearFileSize(Changes changes, const char *title) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("history.sqlite"));
    QElapsedTimer timer;
    timer.start();
    constexpr int Sites = 20;
    constexpr int Rows = 25;
    const SimulatedYear year = simulateYear(path, Sites, Rows, changes);
    const double perSite = double(year.bytes) / Sites;
    std::printf("a simulated year of %d sites x %d rows, %s: %.1f MB (%.1f KB per site, %lld "
                "samples, %.0f bytes per sample), simulated in %.0f s\n",
                Sites, Rows, title, year.bytes / 1e6, perSite / 1e3,
                static_cast<long long>(year.samples), double(year.bytes) / double(year.samples),
                timer.elapsed() / 1e3);
    std::printf("  2,000 sites x %d rows (100 times the series, extrapolated): about %.2f GB\n",
                Rows, year.bytes * 100.0 / 1e9);
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const int sites = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int rows = argc > 2 ? std::atoi(argv[2]) : 25;
    // VANTIRO_BENCH_ONLY=keep|chart|day|year runs one part.
    const QByteArray only = qgetenv("VANTIRO_BENCH_ONLY");
    auto wanted = [&only](const char *part) { return only.isEmpty() || only == part; };
    if (wanted("keep"))
        keepReports(sites, rows);
    if (wanted("chart"))
        openChart();
    if (wanted("day"))
        dayWithTheYear(sites, rows);
    if (!wanted("year"))
        return 0;
    yearFileSize(Changes::AsTheService, "rows changing as the service's do");
    yearFileSize(Changes::EveryRow, "every row changing at every report");
    return 0;
}
