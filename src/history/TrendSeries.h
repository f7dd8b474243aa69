#pragma once

#include "history/HistorySample.h"
#include "history/HistorySeriesKey.h"

#include <QString>
#include <vector>

class HistoryStore;

// A row's four counters over a span ending now, and over the span before it, for the chart.
struct TrendSeries {
    enum class Span { Day, Week, Month, Year };

    static qint64 seconds(Span span);
    static QString name(Span span);

    HistorySeriesKey key;
    Span span = Span::Day;
    qint64 end = 0; // seconds since the epoch
    // Oldest first; each starts with the sample in force when its span begins, if any.
    std::vector<HistorySample> current;
    std::vector<HistorySample> previous;

    // Reads the series from store; false when the store fails.
    bool load(HistoryStore &store, const QString &account);
    // The series as CSV: a heading line, then one line per sample ("current" or "previous",
    // the local time in ISO 8601, the four counters as received), each line as CsvLine writes it.
    QByteArray csv() const;
};
