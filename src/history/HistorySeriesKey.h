#pragma once

#include <QString>

// Which series a row of a report is kept in, besides its account: the site's name and its place
// among the report's sites of that name, the row's label and its place among its site's rows of
// that label (places count from 1 in report order). No two rows of one report share a key.
struct HistorySeriesKey {
    QString site;
    QString label;
    int sitePlace = 1;
    int rowPlace = 1;
};
