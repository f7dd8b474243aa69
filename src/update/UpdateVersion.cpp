/*
 * Decides between two versions part by part from the left, comparing digit strings instead of
 * converted integers so that a long part cannot overflow.
 */
#include "update/UpdateVersion.h"

#include <QStringList>

namespace {

QStringList fourParts(const QString &version) {
    QStringList parts = version.split(u'.');
    while (parts.size() < 4)
        parts << QStringLiteral("0");
    return parts.mid(0, 4);
}

bool isWholeNumber(const QString &part) {
    if (part.isEmpty())
        return false;
    for (const QChar c : part)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Compares two whole numbers of any length: negative, zero or positive.
int compareNumbers(const QString &a, const QString &b) {
    // Leading zeros go but the last digit stays: "007" becomes "7" and "000" becomes "0".
    auto digits = [](const QString &n) {
        qsizetype first = 0;
        while (first < n.size() - 1 && n.at(first) == u'0')
            ++first;
        return n.mid(first);
    };
    const QString x = digits(a);
    const QString y = digits(b);
    // With the zeros gone the longer number is the larger: "10" beats "9", which comparing as text
    // would reverse.
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    return x.compare(y);
}

} // namespace

bool UpdateVersion::isNewer(const QString &offered, const QString &current) {
    const QStringList a = fourParts(offered);
    const QStringList b = fourParts(current);
    for (int i = 0; i < 4; ++i) {
        // Tested pair by pair, so "1.2.x" against "1.1.0" is settled by 2 over 1 before "x"
        // matters.
        if (!isWholeNumber(a.at(i)) || !isWholeNumber(b.at(i)))
            return offered.compare(current, Qt::CaseSensitive) > 0;
        if (const int order = compareNumbers(a.at(i), b.at(i)); order != 0)
            return order > 0;
    }
    return false;
}
