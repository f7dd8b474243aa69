// Loads a generated General Summary report of 2,000 sites with 25 rows each into the report
// tree, as a first load and as a refresh, and prints the times next to parsing alone.
// Each figure is the median of several runs. Run by hand: bench/report_load/report_load [sites]
// [rows]

#include "report/ReportLoader.h"
#include "report/TTreeViewForm.h"
#include "report/XmlDocument.h"
#include "settings/IniSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeView>
#include <algorithm>
#include <cstdio>

namespace {

QByteArray generatedReport(int sites, int rows, int generation) {
    QByteArray xml;
    xml.reserve(qsizetype(sites) * rows * 120);
    xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<response>\n  <header><action>summary"
           "</action><eid>0</eid><sessionid>bench</sessionid><sites>1</sites></header>\n"
           "  <body>\n";
    for (int s = 0; s < sites; ++s) {
        xml += "    <site>\n      <name>site" + QByteArray::number(s) + ".example.com</name>\n";
        for (int r = 0; r < rows; ++r) {
            xml += "      <row><val0>Row " + QByteArray::number(r) + "</val0>";
            for (int k = 1; k <= 4; ++k) {
                const QByteArray tag = QByteArray::number(k);
                xml += "<val" + tag + ">" + QByteArray::number((s * 31 + r * 7 + k) * generation) +
                       "</val" + tag + ">";
            }
            xml += "</row>\n";
        }
        xml += "    </site>\n";
    }
    xml += "  </body>\n</response>\n";
    return xml;
}

constexpr int Runs = 7;

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Each run parses into a fresh document, as a response does.
double parseMilliseconds(const QByteArray &body) {
    QList<double> times;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        XmlDocument document;
        document.load(body);
        times << double(timer.nsecsElapsed()) / 1e6;
    }
    return median(times);
}

// A first load (reportCount 0 builds the tree anew) or a refresh, parse included.
double loadMilliseconds(ReportLoader &loader, const QByteArray &body, bool firstLoad) {
    QList<double> times;
    for (int i = 0; i < Runs; ++i) {
        int reportCount = firstLoad ? 0 : 1;
        QElapsedTimer timer;
        timer.start();
        XmlDocument document;
        document.load(body);
        loader.load(document, reportCount, false);
        times << double(timer.nsecsElapsed()) / 1e6;
        QApplication::processEvents();
    }
    return median(times);
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int sites = argc > 1 ? QByteArray(argv[1]).toInt() : 2000;
    const int rows = argc > 2 ? QByteArray(argv[2]).toInt() : 25;

    QTemporaryDir dir;
    IniSettings settings;
    settings.setIniFile(dir.filePath("vantiro.ini"));
    TTreeViewForm form(settings, [](const QString &message) {
        std::fprintf(stderr, "settings write failed: %s\n", qPrintable(message));
    });
    form.resize(800, 600);
    form.show();
    QApplication::processEvents();
    ReportLoader loader(form, settings);

    const QByteArray first = generatedReport(sites, rows, 1);
    const QByteArray second = generatedReport(sites, rows, 2);
    std::printf("report: %d sites x %d rows, %.1f MB\n", sites, rows, first.size() / 1e6);

    const double parse = parseMilliseconds(first);
    const double firstLoad = loadMilliseconds(loader, first, true);
    const double refresh = loadMilliseconds(loader, second, false);

    std::printf("parse alone:            %8.1f ms\n", parse);
    std::printf("first load (with parse): %8.1f ms  = %5.1f x parse\n", firstLoad,
                firstLoad / parse);
    std::printf("refresh (with parse):    %8.1f ms  = %5.1f x parse\n", refresh, refresh / parse);
    return 0;
}
