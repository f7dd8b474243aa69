#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The CSV the program exports, read back by another program's reader: libcsv, strict about
// quotes, with no blanks trimmed. And what a field is to read back as, by the exports' rule.
class CsvReadBack {
public:
    struct Record {
        QStringList fields;
        bool endedByCrLf = false;
    };

    // The records of csv, or nothing when the reader refuses it or a field is no UTF-8 (why in
    // error).
    static std::optional<QList<Record>> read(const QByteArray &csv, QString &error);
    // text as a spreadsheet is to read it back: a leading "'" when it starts with "=", "+",
    // "-", "@", a tab or a carriage return and is no plain number (digits with "," and ".",
    // perhaps after a "-").
    static QString expectedField(const QString &text);
    // The first record whose fields are not the expected ones, as a message; empty when all are.
    static QString firstMismatch(const QList<Record> &records, const QList<QStringList> &expected);
};
