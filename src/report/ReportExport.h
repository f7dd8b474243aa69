#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>

class ReportTreeModel;

// The report as data for other programs: one line per row of a site (site name, row label and
// the four counters), after a line of headings. A field that starts with "=", "+", "-", "@", a
// tab or a carriage return, and is no plain number ("-12" stays a number), starts with "'" in
// both forms, so that a spreadsheet shows it as text instead of running it as a formula.
class ReportExport {
    Q_DECLARE_TR_FUNCTIONS(ReportExport)

public:
    // The headings: "Site", "Row" and the four counters' column headings.
    static QStringList headings(const ReportTreeModel &model);
    // Tab-separated text of the given sites (top-level rows of model), lines ended by "\n";
    // tabs and line breaks inside a field become blanks.
    static QString tabSeparated(const ReportTreeModel &model, const QList<int> &sites);
    // The whole report as CSV (RFC 4180): UTF-8 without byte order mark, lines ended by
    // CR LF, a field quoted when it holds a comma, a quote or a line break, quotes doubled.
    static QByteArray csv(const ReportTreeModel &model);
    // Writes data to path as a whole (temporary file, then rename); on failure nothing is left
    // behind and an old file keeps its content. Returns the empty string, or why it failed.
    static QString writeFile(const QString &path, const QByteArray &data);
};
