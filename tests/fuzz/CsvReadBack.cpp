/*
 * Feeds exported CSV through libcsv and collects its callbacks in one Reading: fields gather until
 * a record callback moves them into a finished record. Separate helpers give the text a field
 * should read back as and compare the records read with those expected, stopping at the first
 * difference.
 */
#include "CsvReadBack.h"

#include "FuzzCheck.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <csv.h>
#include <utility>

namespace {

struct Reading {
    QList<CsvReadBack::Record> records;
    QStringList fields;
    bool invalidText = false;
};

// By default libcsv trims spaces and tabs around unquoted fields; answering 0 for every byte keeps
// them, so stray blanks show up as mismatches.
int neverBlank(unsigned char) {
    return 0;
}

} // namespace

std::optional<QList<CsvReadBack::Record>> CsvReadBack::read(const QByteArray &csv, QString &error) {
    csv_parser parser;
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI) != 0) {
        error = QStringLiteral("libcsv cannot start");
        return std::nullopt;
    }
    csv_set_space_func(&parser, neverBlank);
    Reading reading;
    auto field = [](void *text, size_t length, void *data) {
        auto *state = static_cast<Reading *>(data);
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        state->fields << utf8(QByteArrayView(static_cast<const char *>(text), qsizetype(length)));
        // Read after the append, since the decoder only runs when its result becomes a QString.
        state->invalidText = state->invalidText || utf8.hasError();
    };
    auto record = [](int terminator, void *data) {
        auto *state = static_cast<Reading *>(data);
        // libcsv passes the byte that ended the record, '\r' for CR LF; a bare LF, or the end of
        // data through csv_fini, leaves the flag false.
        state->records.append({std::exchange(state->fields, {}), terminator == '\r'});
    };
    const size_t read =
        csv_parse(&parser, csv.constData(), size_t(csv.size()), field, record, &reading);
    // csv_fini runs only after a full parse; it delivers a last unterminated record and fails on a
    // quote left open.
    const bool complete =
        read == size_t(csv.size()) && csv_fini(&parser, field, record, &reading) == 0;
    if (!complete)
        error = QString::fromUtf8(csv_strerror(csv_error(&parser)));
    csv_free(&parser);
    if (!complete)
        return std::nullopt;
    if (reading.invalidText) {
        error = QStringLiteral("a field is no UTF-8");
        return std::nullopt;
    }
    return reading.records;
}

QString CsvReadBack::expectedField(const QString &text) {
    static const QRegularExpression plainNumber(
        QRegularExpression::anchoredPattern(QStringLiteral("-?[0-9][0-9,.]*")));
    static const QRegularExpression formula(QStringLiteral("^[=+\\-@\\t\\r]"));
    // "-1,234.50" stays as it is, while "-5+2" and "+5" gain the quote.
    if (formula.match(text).hasMatch() && !plainNumber.match(text).hasMatch())
        return u'\'' + text;
    return text;
}

QString CsvReadBack::firstMismatch(const QList<Record> &records,
                                   const QList<QStringList> &expected) {
    // Equal sizes keep expected[i] in range below.
    if (records.size() != expected.size())
        return QStringLiteral("%1 records, %2 expected").arg(records.size()).arg(expected.size());
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (!records[i].endedByCrLf)
            return QStringLiteral("record %1 is not ended by CR LF").arg(i);
        if (records[i].fields != expected[i])
            return QStringLiteral("record %1 reads %2, expected %3")
                .arg(i)
                .arg(fuzzShow(records[i].fields.join(u'|')), fuzzShow(expected[i].join(u'|')));
    }
    return QString();
}
