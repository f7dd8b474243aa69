// The report's exports for a report of any texts. The input, as UTF-8, is the report: sites
// apart by U+001E, a site's name and its rows apart by U+001D, a row's label and four counters
// apart by U+001F (missing ones empty).
//
// Properties: the CSV reads back, by libcsv, as one record of the headings and one per row of
// each site (a site without rows has one of its own, its other fields empty), each ended by CR
// LF, each field the report's text, with a leading "'" where a spreadsheet would take it for a
// formula. The tab-separated text has one line per record, six fields each, the same texts
// with tabs and line breaks as blanks.

#include "CsvReadBack.h"
#include "FuzzCheck.h"
#include "report/ReportExport.h"
#include "report/ReportTreeModel.h"

#include <QString>
#include <cstddef>
#include <cstdint>

namespace {

QString tabField(QString field) {
    for (QChar &c : field)
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    return field;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    ReportTreeModel model;
    QList<QStringList> expected;
    for (const QString &siteText : input.split(QChar(0x1E))) {
        QStringList parts = siteText.split(QChar(0x1D));
        const QString name = parts.takeFirst();
        const QModelIndex site = model.appendSite();
        model.setNodeData(site, TNodeData{name, {}, {}, {}, {}, 0});
        for (const QString &rowText : parts) {
            QStringList texts = rowText.split(QChar(0x1F));
            while (texts.size() < 5)
                texts << QString();
            model.setNodeData(model.appendRow(site),
                              TNodeData{texts[0], texts[1], texts[2], texts[3], texts[4], 1});
            expected << (QStringList{name} + texts.mid(0, 5));
        }
        if (parts.isEmpty())
            expected << QStringList{name, {}, {}, {}, {}, {}};
    }
    QList<QStringList> expectedCsv{ReportExport::headings(model)};
    for (const QStringList &fields : expected) {
        QStringList line;
        for (const QString &field : fields)
            line << CsvReadBack::expectedField(field);
        expectedCsv << line;
    }

    const QByteArray csv = ReportExport::csv(model);
    QString error;
    const auto records = CsvReadBack::read(csv, error);
    fuzzRequire(records.has_value(), "the CSV reads back", [&] { return error; });
    if (records) {
        const QString mismatch = CsvReadBack::firstMismatch(*records, expectedCsv);
        fuzzRequire(mismatch.isEmpty(), "the CSV reads back as the report",
                    [&] { return mismatch; });
    }

    QList<int> sites;
    for (int site = 0; site < model.rowCount(); ++site)
        sites << site;
    QStringList lines = ReportExport::tabSeparated(model, sites).split(u'\n');
    fuzzRequire(lines.takeLast().isEmpty(), "the tab-separated text ends with a line break");
    fuzzRequire(lines.size() == expectedCsv.size(), "one tab-separated line per record",
                [&] { return QString::number(lines.size()); });
    for (qsizetype i = 0; i < lines.size() && i < expectedCsv.size(); ++i) {
        QStringList fields;
        for (const QString &field : expectedCsv[i])
            fields << tabField(field);
        fuzzRequire(lines[i].split(u'\t') == fields, "the tab-separated line holds the texts",
                    [&] { return fuzzShow(lines[i]); });
    }
    return 0;
}
