#pragma once

#include "report/RowTrend.h"

#include <QCoreApplication>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <array>

// What a screen reader says of the report tree's cells (the model's Qt::AccessibleTextRole and,
// for the first column, Qt::AccessibleDescriptionRole):
// - every cell has a name: the label ("Today", the site's name), a counter with its heading
//   ("Page Views 1,234", in the locale's digits), the trend in words ("up 152 since yesterday");
// - a row's first cell describes the whole row as one line: "www.example.com, Today, Page
//   Views 1,234, Unique Visitors 456, Return Visitors 12, Total Visitors 468, up 152 since
//   yesterday"; a site's, the site and its trend.
// The service's texts are cut as a sentence takes them (ServiceText::line).
class AccessibleCellText {
    Q_DECLARE_TR_FUNCTIONS(AccessibleCellText)

public:
    // The texts of a node's five text columns (label, four counters) as its cells hold them.
    using Texts = std::array<QStringView, 5>;

    // The name of column's cell (0 to 4, or the trend column 5). trend is the node's; none
    // when the history knows nothing of it.
    static QString name(int column, const Texts &texts, const RowTrend *trend,
                        const QLocale &locale);
    // The trend cell's name.
    static QString trendName(const RowTrend *trend, const QLocale &locale);
    // The whole row as one line: its site, then its cells' names.
    static QString rowSentence(QStringView site, const Texts &texts, const RowTrend *trend,
                               const QLocale &locale);
    static QString siteSentence(const Texts &texts, const RowTrend *trend, const QLocale &locale);

private:
    static QString labelName(QStringView label);
    static QString counterName(int column, QStringView text, const QLocale &locale);
};
