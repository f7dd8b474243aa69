/*
 * Adds a locale's group separators to counters that are plain integers and hands back other texts
 * unchanged.
 */
#include "report/CounterText.h"

#include <algorithm>

bool CounterText::isPlainInteger(QStringView text) {
    const QStringView digits = text.startsWith(u'-') ? text.mid(1) : text;
    // Refuses "", "-", "007" and "-0"; a lone "0" passes, because there digits equals the whole
    // text.
    if (digits.isEmpty() || (digits.front() == u'0' && (digits.size() > 1 || digits != text)))
        return false;
    return std::all_of(digits.begin(), digits.end(),
                       [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString CounterText::inLocale(const QString &text, const QLocale &locale) {
    if (!isPlainInteger(text))
        return text;
    bool fits = false;
    const qlonglong value = text.toLongLong(&fits);
    // Digits too many for 64 bits stay as received.
    return fits ? locale.toString(value) : text;
}
