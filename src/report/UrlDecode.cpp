/*
 * Decodes percent-encoded text in one pass over a copy, with hexValue judging each digit.
 * UrlTextDecoder wraps that pass between two conversions through one code page, so the decoded
 * bytes are read as characters of that page.
 */
#include "report/UrlDecode.h"

#include "report/ReportLog.h"

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

QByteArray UrlDecode(const QByteArray &text) {
    QByteArray plain = text;
    // Must come before the "%" pass: that way a "+" spelled as "%2B" survives as a plus.
    plain.replace('+', ' ');

    QByteArray result;
    result.reserve(plain.size());
    const qsizetype size = plain.size();
    qsizetype i = 0;
    while (i < size) {
        const char c = plain.at(i++);
        if (c != '%') {
            result.append(c);
            continue;
        }
        const qsizetype taken = qMin<qsizetype>(2, size - i);
        int value = 0;
        bool allHex = taken > 0;
        for (qsizetype k = 0; k < taken; ++k) {
            const int digit = hexValue(plain.at(i + k));
            if (digit < 0)
                allHex = false;
            // A bad digit counts as 0 only to keep the sum going; allHex already rules the value
            // out.
            value = value * 16 + qMax(digit, 0);
        }
        i += taken;
        // "%41" gives 65, "A"; "%00" is dropped.
        if (allHex && value >= 1 && value <= 255)
            result.append(char(value));
    }
    return result;
}

UrlTextDecoder::UrlTextDecoder(const char *codePage)
    : m_codePage(codePage) {
    if (m_codePage.fellBack())
        qCWarning(lcReport) << "unknown code page" << codePage << "- using ISO-8859-1";
}

QString UrlTextDecoder::decode(const QString &text) {
    return m_codePage.toText(UrlDecode(m_codePage.toBytes(text)));
}
