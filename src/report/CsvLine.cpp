/*
 * Turns a list of fields into one CSV line, passing each field through withoutFormula and then
 * quoted.
 */
#include "report/CsvLine.h"

namespace {

QByteArray quoted(const QString &field) {
    QByteArray bytes = field.toUtf8();
    if (!bytes.contains(',') && !bytes.contains('"') && !bytes.contains('\n') &&
        !bytes.contains('\r'))
        return bytes;
    // Existing quotes are doubled before the outer ones are added, so the outer ones stay single:
    // a"b becomes "a""b".
    bytes.replace("\"", "\"\"");
    return '"' + bytes + '"';
}

} // namespace

QByteArray CsvLine::of(const QStringList &fields) {
    QByteArrayList encoded;
    encoded.reserve(fields.size());
    // The "'" goes in first so that it lands inside the quotes: =A1,B1 becomes "'=A1,B1".
    for (const QString &field : fields)
        encoded << quoted(withoutFormula(field));
    return encoded.join(',') + "\r\n";
}

bool CsvLine::isPlainNumber(const QString &field) {
    qsizetype at = field.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (at >= field.size() || !(field.at(at) >= u'0' && field.at(at) <= u'9'))
        return false;
    // Starts at the first digit, past the minus. Letters and operators end the check, so "-1+2" is
    // no number and gets its "'".
    for (; at < field.size(); ++at) {
        const QChar c = field.at(at);
        if (!(c >= u'0' && c <= u'9') && c != u',' && c != u'.')
            return false;
    }
    return true;
}

QString CsvLine::withoutFormula(const QString &field) {
    if (field.isEmpty() || isPlainNumber(field))
        return field;
    switch (field.at(0).unicode()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return QLatin1Char('\'') + field;
    default:
        return field;
    }
}
