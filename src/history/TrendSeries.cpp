#include "history/TrendSeries.h"

#include "history/HistoryRetention.h"
#include "history/HistoryStore.h"

#include <QCoreApplication>
#include <QDateTime>

namespace {

QString csvField(const QString &text) {
    QString field = text;
    // A leading formula character would make a spreadsheet run the text.
    if (!field.isEmpty() && QStringLiteral("=+-@\t\r").contains(field.front()))
        field.prepend(u'\'');
    if (field.contains(u',') || field.contains(u'"') || field.contains(u'\n') ||
        field.contains(u'\r'))
        field = u'"' + field.replace(u'"', QStringLiteral("\"\"")) + u'"';
    return field;
}

} // namespace

qint64 TrendSeries::seconds(Span span) {
    switch (span) {
    case Span::Day:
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
    auto before = store.samples(account, key, end - 2 * length, end - length - 1);
    if (!before)
        return false;
    current = std::move(*now);
    previous = std::move(*before);
    return true;
}

QByteArray TrendSeries::csv() const {
    QString text =
        QStringLiteral("Span,Time,Page Views,Unique Visitors,Return Visitors,Total Visitors\r\n");
    auto addLines = [&text](const char *which, const std::vector<HistorySample> &samples) {
        for (const HistorySample &sample : samples) {
            text += QLatin1String(which) + u',' +
                    QDateTime::fromSecsSinceEpoch(sample.time).toString(Qt::ISODate);
            for (const QString &counter : sample.texts)
                text += u',' + csvField(counter);
            text += QStringLiteral("\r\n");
        }
    };
    addLines("current", current);
    addLines("previous", previous);
    return text.toUtf8();
}
