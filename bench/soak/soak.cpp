// The main window over a long session, in one process: the real window on the real HTTP
// transport against the reference service (a child process on a free port) with a large
// account. Each cycle logs in (Login button; the login brings the first report), refreshes a
// number of times (alternately the Refresh button and the automatic refresh's handler, called
// directly instead of waiting ten minutes for its timer) and logs out (Logout button).
//
// The figures (see ProcessFigures.h) are taken at two moments of a cycle: with the last report
// of the cycle on screen, and logged off. The first cycle warms up (caches, fonts, the
// allocator's arenas); what counts is the growth after it, which should stay within noise.
// The cycles follow each other without a pause, so caches that Qt trims only while the program
// idles (its pixmap cache, for one) hold everything put in them meanwhile; samples during an
// idle spell after the cycles, logged off, show what stays.
//
// Run by hand from the build folder: bench/soak
// Environment (defaults in brackets):
//   VANTIRO_SOAK_SITES      sites of the account's report [2000]
//   VANTIRO_SOAK_ROWS       rows per site [25]
//   VANTIRO_SOAK_CYCLES     login, refreshes, logout cycles [100]
//   VANTIRO_SOAK_REFRESHES  refreshes per cycle [10]
//   VANTIRO_SOAK_EVERY      figures every this many cycles [10]
//   VANTIRO_SOAK_REFRESH    button, timer or both (alternating) [both]
//   VANTIRO_SOAK_IDLE       seconds of idling, logged off, after the cycles [120]
//   VANTIRO_SOAK_SERVER     the reference service's executable [the one of this build]
// Each report waits for the history's answer, so that the figures are those of a session and
// not of a backlog; the bytes written (/proc/self/io) and the history's WAL are shown.
// For a quick look: VANTIRO_SOAK_CYCLES=3 VANTIRO_SOAK_REFRESHES=2 VANTIRO_SOAK_SITES=200
//                   VANTIRO_SOAK_IDLE=0

#include "DevServerProcess.h"
#include "EventLoopWait.h"
#include "ProcessFigures.h"
#include "WindowDriver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>
#include <optional>

namespace {

int setting(const char *name, int byDefault) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value >= 0 ? value : byDefault;
}

struct Settings {
    int sites = setting("VANTIRO_SOAK_SITES", 2000);
    int rows = setting("VANTIRO_SOAK_ROWS", 25);
    int cycles = qMax(1, setting("VANTIRO_SOAK_CYCLES", 100));
    int refreshes = setting("VANTIRO_SOAK_REFRESHES", 10);
    int every = qMax(1, setting("VANTIRO_SOAK_EVERY", 10));
    int idleSeconds = setting("VANTIRO_SOAK_IDLE", 120);
    QString refreshPath = qEnvironmentVariableIsEmpty("VANTIRO_SOAK_REFRESH")
                              ? QStringLiteral("both")
                              : qEnvironmentVariable("VANTIRO_SOAK_REFRESH");
    QString server = qEnvironmentVariableIsEmpty("VANTIRO_SOAK_SERVER")
                         ? DevServerProcess::binary()
                         : qEnvironmentVariable("VANTIRO_SOAK_SERVER");
};

bool timerRefresh(const Settings &settings, int refresh) {
    if (settings.refreshPath == QLatin1String("timer"))
        return true;
    if (settings.refreshPath == QLatin1String("button"))
        return false;
    return refresh % 2 == 1;
}

struct Sample {
    int cycle = 0;
    int refreshes = 0;
    ProcessFigures figures;
    qint64 walBytes = 0; // the history's write-ahead log
};

constexpr double MiB = 1024.0 * 1024.0;
constexpr int IdleStepSeconds = 30;

void printHeading() {
    std::printf("%6s %9s  %-10s %9s %9s %5s %8s %7s %11s %7s %9s\n", "cycle", "refreshes", "state",
                "heap MiB", "RSS MiB", "fds", "QObjects", "widgets", "written MiB", "WAL MiB",
                "elapsed s");
}

void printSample(const Sample &sample, const char *state, double seconds) {
    const ProcessFigures &f = sample.figures;
    std::printf("%6d %9d  %-10s %9.2f %9.2f %5d %8d %7d %11.1f %7.2f %9.1f\n", sample.cycle,
                sample.refreshes, state, double(f.heapBytes) / MiB, double(f.residentBytes) / MiB,
                f.openFiles, f.objects, f.widgets, double(f.writtenBytes) / MiB,
                double(sample.walBytes) / MiB, seconds);
    std::fflush(stdout);
}

void printGrowth(const char *state, const Sample &first, const Sample &last) {
    const ProcessFigures &a = first.figures;
    const ProcessFigures &b = last.figures;
    const int cycles = qMax(1, last.cycle - first.cycle);
    std::printf("  %-10s heap %+9.1f KiB (%+7.2f KiB/cycle)  RSS %+9.1f KiB  fds %+d  "
                "QObjects %+d  widgets %+d\n",
                state, double(b.heapBytes - a.heapBytes) / 1024.0,
                double(b.heapBytes - a.heapBytes) / 1024.0 / cycles,
                double(b.residentBytes - a.residentBytes) / 1024.0, b.openFiles - a.openFiles,
                b.objects - a.objects, b.widgets - a.widgets);
}

qint64 walOf(const WindowDriver &driver) {
    return QFileInfo(driver.historyPath() + QStringLiteral("-wal")).size();
}

// The offscreen platform's warnings would bury the figures.
void quietWarnings(QtMsgType type, const QMessageLogContext &, const QString &message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

int failed(const QString &why) {
    std::fprintf(stderr, "soak: %s\n", qPrintable(why));
    return 1;
}

} // namespace

int main(int argc, char **argv) {
    qInstallMessageHandler(quietWarnings);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Settings settings;
    if (settings.refreshPath != QLatin1String("button") &&
        settings.refreshPath != QLatin1String("timer") &&
        settings.refreshPath != QLatin1String("both"))
        return failed(QStringLiteral("VANTIRO_SOAK_REFRESH is button, timer or both"));

    const QString name = QStringLiteral("soak");
    const QString password = QStringLiteral("soak pw");
    DevServerProcess service({QStringLiteral("--account"), name + QLatin1Char(':') + password,
                              QStringLiteral("--large-account"), name,
                              QStringLiteral("--large-sites"), QString::number(settings.sites),
                              QStringLiteral("--large-rows"), QString::number(settings.rows)},
                             settings.server);
    service.discardLog();
    if (!service.start())
        return failed(service.errorText());
    // The window takes the service's address from here, as in the demo.
    qputenv("VANTIRO_BASE_URL", service.baseUrl().toUtf8());

    std::printf("soak: %d sites x %d rows; %d cycles of login, %d refreshes (%s), logout; "
                "service at %s\n",
                settings.sites, settings.rows, settings.cycles, settings.refreshes,
                qPrintable(settings.refreshPath), qPrintable(service.baseUrl()));
    printHeading();

    WindowDriver driver({name, password, settings.sites});
    QElapsedTimer clock;
    clock.start();
    std::optional<Sample> firstShown, firstOff, lastShown, lastOff;
    int refreshes = 0;
    for (int cycle = 1; cycle <= settings.cycles; ++cycle) {
        if (!driver.logIn())
            return failed(QStringLiteral("cycle %1: %2").arg(cycle).arg(driver.error()));
        for (int r = 0; r < settings.refreshes; ++r) {
            const bool ok =
                timerRefresh(settings, r) ? driver.refreshAsTimer() : driver.refreshWithButton();
            if (!ok)
                return failed(QStringLiteral("cycle %1: %2").arg(cycle).arg(driver.error()));
            ++refreshes;
        }
        const bool sampled = cycle == 1 || cycle % settings.every == 0 || cycle == settings.cycles;
        if (sampled) {
            EventLoopWait::settle();
            lastShown = Sample{cycle, refreshes, ProcessFigures::now(driver.parentlessParts()),
                               walOf(driver)};
            printSample(*lastShown, "report", double(clock.elapsed()) / 1000.0);
        }
        if (!driver.logOut())
            return failed(QStringLiteral("cycle %1: %2").arg(cycle).arg(driver.error()));
        if (sampled) {
            EventLoopWait::settle();
            lastOff = Sample{cycle, refreshes, ProcessFigures::now(driver.parentlessParts()),
                             walOf(driver)};
            printSample(*lastOff, "logged off", double(clock.elapsed()) / 1000.0);
        }
        if (cycle == 1) {
            firstShown = lastShown;
            firstOff = lastOff;
            std::printf("  (cycle 1 warms up; growth is counted from here)\n");
        }
    }
    // Idling, logged off: a sample every IdleStepSeconds and at the end.
    std::optional<Sample> idle;
    for (int idled = 0; idled < settings.idleSeconds;) {
        const int step = qMin(IdleStepSeconds, settings.idleSeconds - idled);
        EventLoopWait::idleFor(step * 1000);
        idled += step;
        EventLoopWait::settle();
        idle = Sample{settings.cycles, refreshes, ProcessFigures::now(driver.parentlessParts()),
                      walOf(driver)};
        const QByteArray state = "idle " + QByteArray::number(idled) + " s";
        printSample(*idle, state.constData(), double(clock.elapsed()) / 1000.0);
    }
    std::printf("growth from cycle 1 to cycle %d (%d refreshes, %d logins):\n", settings.cycles,
                refreshes, settings.cycles);
    // Each cycle's login brings a report, as each refresh does.
    const int reports =
        (lastShown->refreshes - firstShown->refreshes) + (lastShown->cycle - firstShown->cycle);
    if (reports > 0)
        std::printf("  written per report: %.2f MiB\n",
                    double(lastShown->figures.writtenBytes - firstShown->figures.writtenBytes) /
                        MiB / reports);
    printGrowth("report", *firstShown, *lastShown);
    printGrowth("logged off", *firstOff, *lastOff);
    if (idle) {
        const QByteArray state = "idle " + QByteArray::number(settings.idleSeconds) + " s";
        printGrowth(state.constData(), *firstOff, *idle);
    }
    return 0;
}
