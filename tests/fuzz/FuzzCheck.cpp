/*
 * Reports broken properties of fuzzed code and makes input printable for these reports.
 * fuzzFailure always aborts; fuzzViolation does so unless the property is listed as pending, in
 * which case it is printed once and the run goes on.
 */
#include "FuzzCheck.h"

#include <QByteArrayList>
#include <QSet>
#include <cstdio>
#include <cstdlib>

namespace {

void print(const char *what, const char *property, const QString &detail) {
    std::fprintf(stderr, "\n*** %s: %s\n", what, property);
    if (!detail.isEmpty())
        std::fprintf(stderr, "*** %s\n", detail.toUtf8().constData());
    std::fflush(stderr);
}

bool isPending(const char *property) {
    // Read once, at the first call; names are separated by line breaks and must match exactly.
    static const QByteArrayList pending = qgetenv("VANTIRO_FUZZ_PENDING").split('\n');
    return pending.contains(QByteArray(property));
}

} // namespace

void fuzzFailure(const char *property, const QString &detail) {
    print("fuzz property violated", property, detail);
    std::abort();
}

void fuzzViolation(const char *property, const QString &detail) {
    if (!isPending(property))
        fuzzFailure(property, detail);
    static QSet<QByteArray> reported;
    if (reported.contains(property))
        return;
    reported.insert(property);
    print("pending property violated (shown once, the run goes on)", property, detail);
}

QString fuzzShow(const QString &text, int limit) {
    QString out;
    for (qsizetype i = 0; i < text.size() && i < limit; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= 0x20 && c < 0x7F && c != u'\\')
            out += QChar(c);
        else
            out += QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0'));
    }
    if (text.size() > limit)
        out += QStringLiteral("...");
    return u'"' + out + u'"';
}

QString fuzzShow(const QByteArray &bytes, int limit) {
    QString out;
    for (qsizetype i = 0; i < bytes.size() && i < limit; ++i) {
        // Where char is signed, byte FF would be -1 and not print as \xff.
        const auto c = static_cast<unsigned char>(bytes.at(i));
        if (c >= 0x20 && c < 0x7F && c != '\\')
            out += QChar(c);
        else
            out += QStringLiteral("\\x%1").arg(int(c), 2, 16, QLatin1Char('0'));
    }
    if (bytes.size() > limit)
        out += QStringLiteral("...");
    return u'"' + out + u'"';
}
