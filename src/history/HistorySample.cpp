/*
 * Turns a counter's text into a number by collecting its digits and skipping separators; any other
 * character, a minus sign included, gives none.
 */
#include "history/HistorySample.h"

std::optional<qint64> HistorySample::numberOf(QStringView text) {
    QString digits;
    digits.reserve(text.size());
    for (const QChar c : text.trimmed()) {
        if (c.isDigit())
            digits += c;
        else if (c != u',' && c != u' ' && c != u'.' && c != QChar(0xA0) && c != QChar(0x202F))
            return std::nullopt;
    }
    // A text without digits, or a number beyond 64 bits, fails here and gives none.
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}
