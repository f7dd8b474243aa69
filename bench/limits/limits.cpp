// What a hostile service can make the program spend, in three parts:
//
//   paint  the report tree with 2,000 sites painted whole, once with ordinary names and once
//          with the first site's name 20 MB long (10,485,760 characters): the median time of a
//          paint of the tree's viewport, each, and their ratio;
//   body   a General Summary body just under the transport's limit, served from a child
//          process over loopback, read by the real transport piece by piece into the response
//          document and loaded into the tree, as the program does; and the same body taken
//          whole by the transport (as an update download is): the body's size, the process's
//          peak resident set growth during the request (VmHWM, reset before it), and their
//          ratio.
//   endless  a server that offers 1.5 GiB as fast as loopback carries it, without a
//          Content-Length: closed by the server at the end, or chunked; read by the real
//          transport piece by piece after a POST (as a login's answer is) and taken whole after
//          a GET (as an update file is),
//          each under its limit: the process's peak resident set growth until the request has
//          failed (VmHWM, reset before it), and how many bytes the transport took.
//
// Run by hand from the build folder, offscreen:
//   QT_QPA_PLATFORM=offscreen bench/limits [paint|body|endless]

#include "core/FreedMemory.h"
#include "core/HttpTransport.h"
#include "report/ReportLoader.h"
#include "report/ReportTreeModel.h"
#include "report/TTreeViewForm.h"
#include "response/XmlDocument.h"
#include "service/NetworkHttpTransport.h"
#include "settings/IniSettings.h"

#include "ReportGenerator.h"
#include "ResponseXml.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTreeView>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int PaintSites = 2000;
constexpr int PaintRuns = 15;
constexpr qsizetype LongName = 10 * 1024 * 1024; // characters: 20 MB of UTF-16

// ---- paint

void fillTree(TTreeViewForm &form, const QString &firstName) {
    for (int i = 0; i < PaintSites; ++i) {
        const QModelIndex site = form.addSite();
        form.SetNodeData(
            site,
            TNodeData{i == 0 ? firstName
                             : QStringLiteral("site%1.example.com").arg(i, 4, 10, QLatin1Char('0')),
                      {},
                      {},
                      {},
                      {},
                      0});
        form.SetNodeData(form.addRow(site),
                         TNodeData{QStringLiteral("Today"), QString(i == 0 ? firstName : "12,345"),
                                   "678", "90", "768", 1});
    }
}

double medianPaintMs(const QString &firstName) {
    QTemporaryDir dir;
    IniSettings settings;
    settings.setIniFile(dir.filePath(QStringLiteral("vantiro.ini")));
    TTreeViewForm form(settings, {});
    fillTree(form, firstName);
    form.VST()->expandAll();
    form.resize(800, 600);
    form.show();
    QVector<double> times;
    for (int run = 0; run < PaintRuns; ++run) {
        QElapsedTimer clock;
        clock.start();
        (void)form.VST()->viewport()->grab();
        times << double(clock.nsecsElapsed()) / 1e6;
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

int paint() {
    const double normal = medianPaintMs(QStringLiteral("site0000.example.com"));
    const double huge = medianPaintMs(QString(LongName, u'w'));
    std::printf("paint of the tree, %d sites, median of %d\n", PaintSites, PaintRuns);
    std::printf("  ordinary names          %8.2f ms\n", normal);
    std::printf("  first name 20 MB        %8.2f ms\n", huge);
    std::printf("  ratio                   %8.2f\n", huge / normal);
    return 0;
}

// ---- body

// The largest report of the service's generator that stays under limit bytes.
QByteArray bodyUnder(qint64 limit) {
    const auto body = [](int sites) {
        const ReportGenerator generator(ReportGenerator::LargeReport{"bench", sites, 25});
        ResponseXml::Header header;
        header.action = "summary";
        header.sessionId = "bench";
        const std::string xml =
            ResponseXml::withReport(header, generator.report(Account{"bench", "pw", {}}, 0));
        return QByteArray(xml.data(), qsizetype(xml.size()));
    };
    const qint64 perSite = body(100).size() / 100 + 1;
    int sites = int(limit / perSite);
    QByteArray made = body(sites);
    while (made.size() >= limit)
        made = body(sites -= 50);
    return made;
}

// The child: serves the body to one request, then ends.
int serve() {
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 1;
    QByteArray body = bodyUnder(HttpRequestSettings::DefaultBodyLimit);
    std::printf("%u\n", server.serverPort());
    std::fflush(stdout);
    if (!server.waitForNewConnection(60000))
        return 1;
    QTcpSocket *socket = server.nextPendingConnection();
    QByteArray request;
    while (!request.contains("\r\n\r\n") && socket->waitForReadyRead(10000))
        request += socket->readAll();
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n");
    for (qsizetype at = 0; at < body.size(); at += 1 << 20) {
        socket->write(body.constData() + at, qMin<qsizetype>(1 << 20, body.size() - at));
        while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(10000)) {
        }
    }
    socket->disconnectFromHost();
    if (socket->state() != QAbstractSocket::UnconnectedState)
        socket->waitForDisconnected(10000);
    return 0;
}

// The child for "endless": offers Offered bytes without a length to one request, in 1 MiB
// writes, until the client hangs up.
constexpr qint64 Offered = 3LL * 512 * 1024 * 1024;

int serveEndless(bool chunked) {
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 1;
    std::printf("%u\n", server.serverPort());
    std::fflush(stdout);
    if (!server.waitForNewConnection(60000))
        return 1;
    QTcpSocket *socket = server.nextPendingConnection();
    QByteArray request;
    while (!request.contains("\r\n\r\n") && socket->waitForReadyRead(10000))
        request += socket->readAll();
    socket->write(chunked
                      ? "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n"
                        "Transfer-Encoding: chunked\r\n\r\n"
                      : "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\n\r\n");
    const QByteArray block(1 << 20, 'x');
    const QByteArray framed = chunked ? "100000\r\n" + block + "\r\n" : block;
    for (qint64 sent = 0; sent < Offered && socket->state() == QAbstractSocket::ConnectedState;
         sent += block.size()) {
        socket->write(framed);
        while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(10000)) {
        }
    }
    socket->disconnectFromHost();
    if (socket->state() != QAbstractSocket::UnconnectedState)
        socket->waitForDisconnected(10000);
    return 0;
}

qint64 statusKb(const char *field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    return -1;
}

void resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

struct BodyFigures {
    qint64 bodyBytes = 0;
    qint64 peakGrowthKb = 0;
    bool loaded = false;
};

BodyFigures fetch(bool intoTree) {
    QProcess server;
    server.start(QCoreApplication::applicationFilePath(), {QStringLiteral("serve")});
    if (!server.waitForReadyRead(120000))
        return {};
    const int port = server.readLine().trimmed().toInt();

    QTemporaryDir dir;
    IniSettings settings;
    settings.setIniFile(dir.filePath(QStringLiteral("vantiro.ini")));
    TTreeViewForm form(settings, {});
    XmlDocument document;
    NetworkHttpTransport http;
    BodyFigures figures;
    http.settings.url = QStringLiteral("http://127.0.0.1:%1/desktop/viewerv0.php").arg(port);
    http.settings.postData = "&vda=1&action=summary";
    if (intoTree) {
        http.events.OnBodyStart = [&](const QByteArray &) {
            document.beginLoad();
            return true;
        };
        http.events.OnBodyPiece = [&](QByteArrayView piece) { document.feed(piece); };
    }
    http.events.OnDone = [&](const QByteArray &, qint64 size, const QByteArray &stream) {
        figures.bodyBytes = size;
        if (intoTree) {
            document.finishLoad();
            int reportCount = 0;
            ReportLoader(form, settings).load(document, reportCount, false);
            document.clear();
        }
        figures.loaded = intoTree ? form.model()->rowCount() > 0 : stream.size() == size;
    };
    FreedMemory::returnToSystem();
    const qint64 before = statusKb("VmRSS:");
    resetPeak();
    http.StartRequest();
    while (http.isBusy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    figures.peakGrowthKb = statusKb("VmHWM:") - before;
    server.waitForFinished(60000);
    return figures;
}

int body() {
    std::printf("a body just under the limit of %lld bytes\n",
                static_cast<long long>(HttpRequestSettings::DefaultBodyLimit));
    for (const bool intoTree : {true, false}) {
        const BodyFigures figures = fetch(intoTree);
        std::printf("  %-34s body %10lld bytes, peak growth %8lld kB, %5.2fx the body%s\n",
                    intoTree ? "read into the document and tree" : "taken whole by the transport",
                    static_cast<long long>(figures.bodyBytes),
                    static_cast<long long>(figures.peakGrowthKb),
                    figures.bodyBytes > 0 ? figures.peakGrowthKb * 1024.0 / figures.bodyBytes : 0.0,
                    figures.loaded ? "" : " (NOT LOADED)");
    }
    return 0;
}

struct EndlessFigures {
    qint64 takenBytes = 0;
    qint64 peakGrowthKb = 0;
    QStringList events;
};

EndlessFigures fetchEndless(bool chunked, bool piecewise, qint64 limit) {
    QProcess server;
    server.start(QCoreApplication::applicationFilePath(),
                 {chunked ? QStringLiteral("serve-chunked") : QStringLiteral("serve-closed")});
    if (!server.waitForReadyRead(120000))
        return {};
    const int port = server.readLine().trimmed().toInt();

    NetworkHttpTransport http;
    EndlessFigures figures;
    http.settings.url = QStringLiteral("http://127.0.0.1:%1/desktop/viewerv0.php").arg(port);
    http.settings.bodyLimit = limit;
    // A login's POST, whose answer is taken piece by piece, and an update download's GET.
    if (piecewise) {
        http.settings.postData = "&vda=1&action=login";
        http.events.OnBodyStart = [](const QByteArray &) { return true; };
        http.events.OnBodyPiece = [&](QByteArrayView piece) { figures.takenBytes += piece.size(); };
    }
    http.events.OnDone = [&](const QByteArray &, qint64 size, const QByteArray &) {
        figures.events << QStringLiteral("done");
        figures.takenBytes = size;
    };
    http.events.OnProgress = [&](const QByteArray &, qint64, qint64 read) {
        if (!piecewise)
            figures.takenBytes = read;
    };
    http.events.OnAnyError = [&] { figures.events << QStringLiteral("anyError"); };
    FreedMemory::returnToSystem();
    const qint64 before = statusKb("VmRSS:");
    resetPeak();
    http.StartRequest();
    while (http.isBusy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    figures.peakGrowthKb = statusKb("VmHWM:") - before;
    server.waitForFinished(60000);
    return figures;
}

int endless() {
    std::printf("%lld bytes offered without a length\n", static_cast<long long>(Offered));
    for (const bool chunked : {false, true}) {
        for (const bool piecewise : {true, false}) {
            const qint64 limit =
                piecewise ? HttpRequestSettings::DefaultBodyLimit : 256LL * 1024 * 1024;
            const EndlessFigures figures = fetchEndless(chunked, piecewise, limit);
            std::printf(
                "  %-8s %-22s limit %4lld MiB: took %10lld bytes, peak growth %8lld kB "
                "(%s)\n",
                chunked ? "chunked" : "closed", piecewise ? "piece by piece" : "taken whole",
                static_cast<long long>(limit >> 20), static_cast<long long>(figures.takenBytes),
                static_cast<long long>(figures.peakGrowthKb),
                qPrintable(figures.events.join(u' ')));
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    const QString part = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (part == QLatin1String("serve")) {
        QCoreApplication app(argc, argv);
        return serve();
    }
    if (part == QLatin1String("serve-closed") || part == QLatin1String("serve-chunked")) {
        QCoreApplication app(argc, argv);
        return serveEndless(part == QLatin1String("serve-chunked"));
    }
    QApplication app(argc, argv);
    int status = 0;
    if (part.isEmpty() || part == QLatin1String("paint"))
        status |= paint();
    if (part.isEmpty() || part == QLatin1String("body"))
        status |= body();
    if (part.isEmpty() || part == QLatin1String("endless"))
        status |= endless();
    return status;
}
