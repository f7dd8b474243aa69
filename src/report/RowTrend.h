#pragma once

#include <QList>
#include <QMetaType>
#include <memory>
#include <optional>
#include <vector>

// What the tree shows of a row's past: its first counter over the last 24 hours and the
// change against the same clock time yesterday.
struct RowTrend {
    // Oldest first; empty when the row has no past yet.
    QList<double> points;
    // Now minus the value at this time yesterday; none when that value is not known.
    std::optional<qint64> change;

    bool operator==(const RowTrend &other) const = default;
};
Q_DECLARE_METATYPE(RowTrend)

// The trends of one report, by the sites' report order and then by row.
using TrendTable = std::vector<std::vector<RowTrend>>;
using SharedTrendTable = std::shared_ptr<const TrendTable>;
