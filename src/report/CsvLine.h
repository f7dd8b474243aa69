#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// One line of the CSV the program writes, for every export (the report's and a row's trend):
// RFC 4180, UTF-8 without byte order mark, ended by CR LF, a field quoted when it holds a
// comma, a quote or a line break, quotes doubled. A field that starts with "=", "+", "-", "@",
// a tab or a carriage return, and is no plain number ("-12" stays a number), starts with "'",
// so that a spreadsheet shows it as text instead of running it as a formula.
class CsvLine {
public:
    static QByteArray of(const QStringList &fields);
    // field with the "'" where a spreadsheet would take it for a formula.
    static QString withoutFormula(const QString &field);
    // Whether field is a plain decimal number ("12", "-3", "1,234", "0.5"), which a spreadsheet
    // should read as a number.
    static bool isPlainNumber(const QString &field);
};
