// The report load against a bare expat pass over the same bytes, in one run.
//
// The bodies are the reference service's General Summary responses (windows-1252, no white
// space between elements) for an account of N sites with R rows each, as the program receives
// them. Figures, each a median:
//   warm         the allocator keeps what it has (trimming and returning memory to the system
//                switched off through mallopt), so every run reuses pages already touched:
//                bare expat pass, expat reporting to empty handlers, the response document
//                alone, first load into an empty tree, refresh of the built tree;
//   first touch  one run in a fresh child process with the allocator as the program has it:
//                bare expat pass, first load;
//   memory       a fresh child process with mmap and trimming off, so that the heap only grows:
//                its growth during the operation is the peak; resident growth after a first
//                load with the allocator as the program has it, once freed memory has been
//                handed back as the program does after a large response;
//   settings     first load with a fresh settings file against one with 10,000 remembered
//                collapsed sites; with only the report's sites remembered expanded against
//                10,000 remembered sites of which the report's are expanded.
// A "load" is what the program does with a summary body: read it into the response document
// in the transport's pieces as it arrives, load the report into the tree, release the document,
// paint the tree.
//
// Run by hand from the build folder: bench/report_load [sites] [rows]

#include "core/FreedMemory.h"
#include "report/ReportLoader.h"
#include "report/TTreeViewForm.h"
#include "response/CodePageEncoding.h"
#include "response/XmlDocument.h"
#include "settings/IniSettings.h"

#include "ReportGenerator.h"
#include "ResponseXml.h"
#include "Windows1252.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <expat.h>
#include <limits>
#include <malloc.h>
#include <unistd.h>

namespace {

// VANTIRO_BENCH_RUNS=n sets both counts, for a quick look (VANTIRO_BENCH_ONLY, in main(), picks
// one part).
const int WarmRuns = qEnvironmentVariableIntValue("VANTIRO_BENCH_RUNS") > 0
                         ? qEnvironmentVariableIntValue("VANTIRO_BENCH_RUNS")
                         : 7;
const int ChildRuns = qEnvironmentVariableIntValue("VANTIRO_BENCH_RUNS") > 0
                          ? qEnvironmentVariableIntValue("VANTIRO_BENCH_RUNS")
                          : 5;
constexpr int RememberedSites = 10000;
const std::string BenchAccount = "bench";

struct Shape {
    int sites = 2000;
    int rows = 25;
};

QByteArray summaryBody(const Shape &shape, int earlierReports) {
    const ReportGenerator generator(
        ReportGenerator::LargeReport{BenchAccount, shape.sites, shape.rows});
    const Account account{BenchAccount, "pw", {}};
    ResponseXml::Header header;
    header.action = "summary";
    header.sessionId = "bench";
    const std::string xml =
        ResponseXml::withReport(header, generator.report(account, earlierReports));
    return QByteArray(xml.data(), qsizetype(xml.size()));
}

// The settings file a user has after seeing `count` sites of the service's large account, each
// left collapsed, or expanded for the first `expandedCount` sites.
QByteArray rememberedSettings(int count, int expandedCount) {
    const ReportGenerator generator(ReportGenerator::LargeReport{BenchAccount, count, 1});
    const std::vector<ReportSite> sites = generator.report(Account{BenchAccount, "pw", {}}, 0);
    QByteArray file = "[Account]\nUsername=5:abcdefgh\n";
    for (int i = 0; i < count; ++i) {
        const std::string name = Windows1252::toUtf8(sites[size_t(i)].name);
        TNodeData site;
        site.Name = QString::fromUtf8(name.data(), qsizetype(name.size()));
        file += '[' + TTreeViewForm::expansionSection(site).toUtf8() +
                "]\nexpanded=" + (i < expandedCount ? "1" : "0") + '\n';
    }
    return file;
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

double elapsedMs(const QElapsedTimer &timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// ---- the two operations measured ----

// expat over the whole buffer with no handler but the code page's: the least any reading of
// the body with expat costs.
double bareParseMs(const QByteArray &body) {
    QElapsedTimer timer;
    timer.start();
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUnknownEncodingHandler(parser, &CodePageEncoding::unknownEncoding, nullptr);
    const bool parsed =
        XML_Parse(parser, body.constData(), int(body.size()), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(parser);
    if (!parsed)
        qFatal("the body does not parse");
    return elapsedMs(timer);
}

void XMLCALL ignoreStart(void *, const XML_Char *, const XML_Char **) {}
void XMLCALL ignoreEnd(void *, const XML_Char *) {}
void XMLCALL ignoreText(void *, const XML_Char *, int) {}

// expat over the whole buffer reporting elements and texts to handlers that do nothing: the
// least any reader of the events costs. Reporting a text or a name makes expat convert it
// from the code page, which the bare pass never does.
double emptyHandlersParseMs(const QByteArray &body) {
    QElapsedTimer timer;
    timer.start();
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUnknownEncodingHandler(parser, &CodePageEncoding::unknownEncoding, nullptr);
    XML_SetElementHandler(parser, &ignoreStart, &ignoreEnd);
    XML_SetCharacterDataHandler(parser, &ignoreText);
    const bool parsed =
        XML_Parse(parser, body.constData(), int(body.size()), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(parser);
    if (!parsed)
        qFatal("the body does not parse");
    return elapsedMs(timer);
}

// The body in the pieces the transport hands on as it arrives.
constexpr qsizetype PieceBytes = 4096;

void readInPieces(XmlDocument &document, const QByteArray &body) {
    document.beginLoad();
    for (qsizetype at = 0; at < body.size(); at += PieceBytes)
        document.feed(QByteArrayView(body).sliced(at, qMin(PieceBytes, body.size() - at)));
    document.finishLoad();
}

// The program's own reading of the same body into its response document, without the tree.
double documentParseMs(const QByteArray &body) {
    QElapsedTimer timer;
    timer.start();
    {
        XmlDocument document;
        readInPieces(document, body);
    }
    return elapsedMs(timer);
}

// A tree form in a shown window with its loader, as the main window has them.
class LoadBench {
public:
    explicit LoadBench(const QString &settingsPath)
        : m_form(m_settings, [](const QString &message) {
            std::fprintf(stderr, "settings write failed: %s\n", qPrintable(message));
        }) {
        m_settings.setIniFile(settingsPath);
        m_form.resize(800, 600);
        m_form.show();
        QApplication::processEvents();
    }

    // One summary body loaded as the program does it; the first load finds the tree empty.
    double loadMs(const QByteArray &body, bool firstLoad) {
        if (firstLoad)
            m_form.clear();
        QApplication::processEvents();
        int reportCount = firstLoad ? 0 : 1;
        QElapsedTimer timer;
        timer.start();
        {
            XmlDocument document;
            readInPieces(document, body);
            ReportLoader loader(m_form, m_settings);
            loader.load(document, reportCount, false);
            document.clear();
        }
        // Until the tree is on the screen: the paint the load asked for comes from the loop.
        QApplication::processEvents();
        return elapsedMs(timer);
    }

private:
    IniSettings m_settings;
    TTreeViewForm m_form;
};

// ---- child processes: one operation on a body file ----

qint64 residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

void heapOnlyGrows() {
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
}

// Prints one number: milliseconds, or bytes for the memory modes.
int runChild(const QString &mode, const QString &bodyPath, const QString &settingsPath) {
    if (mode.endsWith(QLatin1String("-heap")))
        heapOnlyGrows();
    QFile file(bodyPath);
    if (!file.open(QIODevice::ReadOnly))
        return 2;
    const QByteArray body = file.readAll();
    LoadBench bench(settingsPath);

    const size_t inUseBefore = mallinfo2().uordblks;
    const qint64 residentBefore = residentBytes();
    double figure = 0;
    if (mode == QLatin1String("parse")) {
        figure = bareParseMs(body);
    } else if (mode == QLatin1String("load")) {
        figure = bench.loadMs(body, true);
    } else if (mode == QLatin1String("parse-heap")) {
        bareParseMs(body);
        figure = double(mallinfo2().arena - inUseBefore);
    } else if (mode == QLatin1String("load-heap")) {
        bench.loadMs(body, true);
        figure = double(mallinfo2().arena - inUseBefore);
    } else if (mode == QLatin1String("load-resident")) {
        bench.loadMs(body, true);
        // As the main window does once it has handled a large response.
        FreedMemory::returnToSystem();
        figure = double(residentBytes() - residentBefore);
    } else {
        return 2;
    }
    std::printf("%.3f\n", figure);
    return 0;
}

double childFigure(const QString &mode, const QString &bodyPath, QString settingsPath = QString()) {
    if (settingsPath.isEmpty())
        settingsPath = bodyPath + QStringLiteral(".ini");
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), mode, bodyPath, settingsPath});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        qFatal("child %s failed", qPrintable(mode));
    return child.readAllStandardOutput().trimmed().toDouble();
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// ---- the report ----

void printRatio(const char *what, double value, double base, const char *unit = "ms") {
    std::printf("  %-44s %9.1f %s  %6.2f x\n", what, value, unit, value / base);
}

void warmFigures(const QByteArray &first, const QByteArray &second, const QString &dir) {
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    LoadBench bench(dir + QStringLiteral("/warm.ini"));
    QList<double> parse, emptyHandlers, document, firstLoad, refresh;
    for (int i = 0; i < WarmRuns; ++i) {
        parse << bareParseMs(first);
        emptyHandlers << emptyHandlersParseMs(first);
        document << documentParseMs(first);
        firstLoad << bench.loadMs(first, true);
        parse << bareParseMs(second);
        refresh << bench.loadMs(i % 2 ? first : second, false);
    }
    const double base = median(parse);
    std::printf("warm (allocator trimming off), medians of %d:\n", WarmRuns);
    printRatio("bare expat pass", base, base);
    printRatio("expat reporting to empty handlers", median(emptyHandlers), base);
    printRatio("response document alone", median(document), base);
    printRatio("first load", median(firstLoad), base);
    printRatio("refresh", median(refresh), base);
}

void firstTouchFigures(const QString &bodyPath) {
    QList<double> parse, load;
    for (int i = 0; i < ChildRuns; ++i) {
        parse << childFigure(QStringLiteral("parse"), bodyPath);
        load << childFigure(QStringLiteral("load"), bodyPath);
    }
    const double base = median(parse);
    std::printf("first touch (fresh process each), medians of %d:\n", ChildRuns);
    printRatio("bare expat pass", base, base);
    printRatio("first load", median(load), base);
}

void memoryFigures(const QString &bodyPath, double bodyBytes) {
    const double mb = 1024 * 1024;
    std::printf("memory (fresh process each), as multiples of the body:\n");
    printRatio("heap peak, bare expat pass",
               childFigure(QStringLiteral("parse-heap"), bodyPath) / mb, bodyBytes / mb, "MB");
    printRatio("heap peak, first load", childFigure(QStringLiteral("load-heap"), bodyPath) / mb,
               bodyBytes / mb, "MB");
    printRatio("resident growth after first load",
               childFigure(QStringLiteral("load-resident"), bodyPath) / mb, bodyBytes / mb, "MB");
}

// Each remembered case against the same load with only what the report itself needs in the
// file: nothing when its sites stay collapsed, the report's own sites when they are expanded.
void settingsFigures(const QString &bodyPath, const QString &dir, int sites) {
    struct Case {
        const char *what;
        QByteArray settings;
        int base; // the case this one is measured against
    };
    const int expanded = std::min(sites, RememberedSites);
    const Case cases[] = {
        {"fresh settings file", {}, 0},
        {"10,000 remembered collapsed sites", rememberedSettings(RememberedSites, 0), 0},
        {"only the report's sites, expanded", rememberedSettings(expanded, expanded), 2},
        {"10,000 remembered, report's sites expanded",
         rememberedSettings(RememberedSites, expanded), 2},
    };
    QList<double> times[std::size(cases)];
    std::printf("first load and the settings file (fresh process each), medians of %d:\n",
                ChildRuns);
    for (int run = 0; run < ChildRuns; ++run) {
        for (size_t c = 0; c < std::size(cases); ++c) {
            const QString path = dir + QStringLiteral("/remembered%1.ini").arg(c);
            QFile::remove(path);
            if (!cases[c].settings.isEmpty())
                writeFile(path, cases[c].settings);
            times[c] << childFigure(QStringLiteral("load"), bodyPath, path);
        }
    }
    for (const Case &c : cases)
        printRatio(c.what, median(times[&c - cases]), median(times[c.base]));
}

} // namespace

// The offscreen platform's warnings would bury the figures.
void quietWarnings(QtMsgType type, const QMessageLogContext &, const QString &message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

int main(int argc, char **argv) {
    qInstallMessageHandler(quietWarnings);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.value(1) == QLatin1String("--child"))
        return runChild(args.value(2), args.value(3), args.value(4));

    Shape shape;
    if (args.size() > 1)
        shape.sites = args.at(1).toInt();
    if (args.size() > 2)
        shape.rows = args.at(2).toInt();

    QTemporaryDir dir;
    const QByteArray first = summaryBody(shape, 0);
    const QByteArray second = summaryBody(shape, 1);
    const QString bodyPath = dir.filePath(QStringLiteral("summary.xml"));
    writeFile(bodyPath, first);
    std::printf("report: %d sites x %d rows, windows-1252, %.2f MB (%lld bytes)\n", shape.sites,
                shape.rows, double(first.size()) / (1024 * 1024), qlonglong(first.size()));

    // VANTIRO_BENCH_ONLY=first-touch|memory|settings|warm runs one part.
    const QString only = qEnvironmentVariable("VANTIRO_BENCH_ONLY");
    const auto wanted = [&only](const char *part) {
        return only.isEmpty() || only == QLatin1String(part);
    };
    if (wanted("first-touch"))
        firstTouchFigures(bodyPath);
    if (wanted("memory"))
        memoryFigures(bodyPath, double(first.size()));
    if (wanted("settings"))
        settingsFigures(bodyPath, dir.path(), shape.sites);
    if (wanted("warm"))
        warmFigures(first, second, dir.path());
    return 0;
}
