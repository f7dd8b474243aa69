/*
 * Works out the length of a span, reads a row's samples for that span and the one before it, and
 * writes both as CSV. The caller sets key, span and end before load, and csv then uses whatever
 * the last successful load left. The names for display are translated, while the CSV's words are
 * fixed.
 */
#include "history/TrendSeries.h"

#include "history/HistoryRetention.h"
#include "history/HistoryStore.h"
#include "report/CsvLine.h"

#include <QCoreApplication>
#include <QDateTime>

qint64 TrendSeries::seconds(Span span) {
    switch (span) {
    case Span::Day:
        // Lengths are fixed, not calendar ones: a month is 30 days and a year 365.
        return HistoryRetention::Day;
    case Span::Week:
        return 7 * HistoryRetention::Day;
    case Span::Month:
        return 30 * HistoryRetention::Day;
    case Span::Year:
        return 365 * HistoryRetention::Day;
    }
    return HistoryRetention::Day;
}

QString TrendSeries::name(Span span) {
    switch (span) {
    case Span::Day:
        return QCoreApplication::translate("TrendSeries", "Day");
    case Span::Week:
        return QCoreApplication::translate("TrendSeries", "Week");
    case Span::Month:
        return QCoreApplication::translate("TrendSeries", "Month");
    case Span::Year:
        return QCoreApplication::translate("TrendSeries", "Year");
    }
    return {};
}

bool TrendSeries::load(HistoryStore &store, const QString &account) {
    const qint64 length = seconds(span);
    auto now = store.samples(account, key, end - length, end);
    if (!now)
        return false;
    // Ending one second earlier keeps the ranges apart: with end 1000 and length 100 they are 900
    // to 1000 and 800 to 899.
    auto before = store.samples(account, key, end - 2 * length, end - length - 1);
    if (!before)
        return false;
    // Assigned only once both reads have succeeded, so a failure never leaves a new span beside an
    // old one.
    current = std::move(*now);
    previous = std::move(*before);
    return true;
}

QByteArray TrendSeries::csv() const {
    QByteArray data =
        CsvLine::of({QStringLiteral("Span"), QStringLiteral("Time"), QStringLiteral("Page Views"),
                     QStringLiteral("Unique Visitors"), QStringLiteral("Return Visitors"),
                     QStringLiteral("Total Visitors")});
    auto addLines = [&data](const QString &which, const std::vector<HistorySample> &samples) {
        for (const HistorySample &sample : samples) {
            QStringList fields{which,
                               QDateTime::fromSecsSinceEpoch(sample.time).toString(Qt::ISODate)};
            for (const QString &counter : sample.texts)
                fields << counter;
            data += CsvLine::of(fields);
        }
    };
    addLines(QStringLiteral("current"), current);
    addLines(QStringLiteral("previous"), previous);
    return data;
}
