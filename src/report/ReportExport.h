#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>

class ReportTreeModel;

// The report as data for other programs: one line per row of a site (site name, row label and
// the four counters), after a line of headings. In both forms a field a spreadsheet would run
// as a formula starts with "'" (CsvLine's rule).
class ReportExport {
    Q_DECLARE_TR_FUNCTIONS(ReportExport)

public:
    // The headings: "Site", "Row" and the four counters' column headings.
    static QStringList headings(const ReportTreeModel &model);
    // Tab-separated text of the given sites (top-level rows of model), lines ended by "\n";
    // tabs and line breaks inside a field become blanks.
    static QString tabSeparated(const ReportTreeModel &model, const QList<int> &sites);
    // The whole report as CSV, each line as CsvLine writes it.
    static QByteArray csv(const ReportTreeModel &model);
    // Writes data to path as a whole (temporary file, then rename); on failure nothing is left
    // behind and an old file keeps its content. Returns the empty string, or why it failed.
    static QString writeFile(const QString &path, const QByteArray &data);
};
