/*
 * Builds the words a screen reader speaks for a cell, a whole row or a site. labelName,
 * counterName and trendName each make one phrase; name picks one of them by column, while
 * rowSentence and siteSentence join several, so a row's sentence uses the same wording as its
 * cells. Nothing is stored: texts, trend and locale come in with each call.
 */
#include "report/AccessibleCellText.h"

#include "look/ServiceText.h"
#include "report/CounterText.h"

namespace {

constexpr int TrendColumn = 5;

} // namespace

QString AccessibleCellText::labelName(QStringView label) {
    const QString line = ServiceText::line(label);
    return line.trimmed().isEmpty() ? tr("no label") : line;
}

// column should be 1 to 4, as the default branches word any other number as Total Visitors.
// Heading and value form one translatable phrase, so a language can order them its own way.
QString AccessibleCellText::counterName(int column, QStringView text, const QLocale &locale) {
    const QString value = CounterText::inLocale(ServiceText::line(text), locale);
    if (value.trimmed().isEmpty()) {
        switch (column) {
        case 1:
            return tr("Page Views, no value");
        case 2:
            return tr("Unique Visitors, no value");
        case 3:
            return tr("Return Visitors, no value");
        default:
            return tr("Total Visitors, no value");
        }
    }
    switch (column) {
    case 1:
        return tr("Page Views %1").arg(value);
    case 2:
        return tr("Unique Visitors %1").arg(value);
    case 3:
        return tr("Return Visitors %1").arg(value);
    default:
        return tr("Total Visitors %1").arg(value);
    }
}

QString AccessibleCellText::trendName(const RowTrend *trend, const QLocale &locale) {
    if (!trend)
        return tr("no trend");
    // A trend without a change differs from a change of 0, which ends as "unchanged".
    if (!trend->change)
        return tr("no value from yesterday yet");
    const qint64 change = *trend->change;
    if (change > 0)
        return tr("up %1 since yesterday").arg(locale.toString(change));
    if (change < 0)
        return tr("down %1 since yesterday").arg(locale.toString(-change));
    return tr("unchanged since yesterday");
}

QString AccessibleCellText::name(int column, const Texts &texts, const RowTrend *trend,
                                 const QLocale &locale) {
    if (column == 0)
        return labelName(texts[0]);
    if (column == TrendColumn)
        return trendName(trend, locale);
    // Has to stand before the array access: texts has indexes 0 to 4 and column 5 has returned
    // above, so -1 or 6 gives an empty name here.
    if (column < 0 || column > TrendColumn)
        return {};
    return counterName(column, texts[size_t(column)], locale);
}

QString AccessibleCellText::rowSentence(QStringView site, const Texts &texts, const RowTrend *trend,
                                        const QLocale &locale) {
    // One arg call fills all seven places in a single pass, so a site name containing "%2" is not
    // taken for a place.
    return tr("%1, %2, %3, %4, %5, %6, %7", "a site, its row's label, counters and trend")
        .arg(labelName(site), labelName(texts[0]), counterName(1, texts[1], locale),
             counterName(2, texts[2], locale), counterName(3, texts[3], locale),
             counterName(4, texts[4], locale), trendName(trend, locale));
}

QString AccessibleCellText::siteSentence(const Texts &texts, const RowTrend *trend,
                                         const QLocale &locale) {
    return tr("Site %1, %2", "a site and its first row's trend")
        .arg(labelName(texts[0]), trendName(trend, locale));
}
