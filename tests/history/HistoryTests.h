#pragma once

#include "history/ReportSnapshot.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class ReportTreeModel;

// What the history test classes share: reports made by hand, and a look into the file through
// a connection of the test's own.

// A report of sites, each with the rows labels; every counter of row r of site s is
// base + 10 * s + r.
ReportSnapshot snapshotOf(const QString &account, qint64 time, const QStringList &sites,
                          const QStringList &labels, qint64 base);
// Fills model afresh with sites site0.example, site1.example, ... with two rows each ("Row 0",
// "Row 1"); every counter of row r of site s is base + 10 * s + r.
void fillTree(ReportTreeModel &model, int sites, qint64 base);
// A row record with four counters.
NodeRecord rowRecord(const QString &label, const QString &a, const QString &b, const QString &c,
                     const QString &d);
// The first column of the first row a query gives on the file at path.
QVariant queryValue(const QString &path, const QString &sql);
