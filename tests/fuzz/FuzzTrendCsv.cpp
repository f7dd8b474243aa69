// The trend chart's export for samples of any texts. The input, as UTF-8, is the samples:
// apart by U+001E, each its time (seconds from the first sample, digits; anything else 0) and
// four counters apart by U+001F; a sample that starts with U+001D is of the span before.
//
// Properties: the CSV reads back, by libcsv, as the heading line and one record per sample
// (those of the span shown first), each ended by CR LF: the span's name, the sample's local
// time in ISO 8601 and the four counters as received, each with a leading "'" where a
// spreadsheet would take it for a formula (the report's rule).

#include "CsvReadBack.h"
#include "FuzzCheck.h"
#include "history/TrendSeries.h"

#include <QDateTime>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace {

constexpr qint64 First = 1800000000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    TrendSeries series;
    for (QString sampleText : input.split(QChar(0x1E))) {
        const bool before = sampleText.startsWith(QChar(0x1D));
        if (before)
            sampleText.remove(0, 1);
        QStringList parts = sampleText.split(QChar(0x1F));
        while (parts.size() < 5)
            parts << QString();
        HistorySample sample;
        sample.time = First + parts[0].left(9).toLongLong();
        for (int counter = 0; counter < 4; ++counter)
            sample.texts[size_t(counter)] = parts[counter + 1];
        (before ? series.previous : series.current).push_back(sample);
    }

    QList<QStringList> expected{{QStringLiteral("Span"), QStringLiteral("Time"),
                                 QStringLiteral("Page Views"), QStringLiteral("Unique Visitors"),
                                 QStringLiteral("Return Visitors"),
                                 QStringLiteral("Total Visitors")}};
    auto expect = [&expected](const QString &span, const std::vector<HistorySample> &samples) {
        for (const HistorySample &sample : samples) {
            QStringList fields{span, QDateTime::fromSecsSinceEpoch(sample.time)
                                         .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))};
            for (const QString &text : sample.texts)
                fields << CsvReadBack::expectedField(text);
            expected << fields;
        }
    };
    expect(QStringLiteral("current"), series.current);
    expect(QStringLiteral("previous"), series.previous);

    QString error;
    const auto records = CsvReadBack::read(series.csv(), error);
    fuzzRequire(records.has_value(), "the CSV reads back", [&] { return error; });
    if (records) {
        const QString mismatch = CsvReadBack::firstMismatch(*records, expected);
        fuzzRequire(mismatch.isEmpty(), "the CSV reads back as the series",
                    [&] { return mismatch; });
    }
    return 0;
}
