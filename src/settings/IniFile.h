#pragma once

#include "settings/IniLine.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

class IniSnapshot;

// The INI file service. Sections and keys are matched without regard to case; every call
// reads the file afresh and keeps nothing; a write replaces the whole file atomically and
// keeps every other line as it was. The file is UTF-8 text.
class IniFile {
    Q_DECLARE_TR_FUNCTIONS(IniFile)

public:
    static constexpr int MaxValueLength = IniLine::MaxValueLength;

    // One key's new text, for writeValues().
    struct KeyValue {
        QString section;
        QString key;
        QString value;
    };

    explicit IniFile(QString path);

    const QString &path() const { return m_path; }

    // The key's text (at most MaxValueLength characters), or fallback when the file, the
    // section or the key is missing or the file cannot be read.
    QString readValue(const QString &section, const QString &key, const QString &fallback) const;
    // Every key of the file as it is now (nothing when the file is missing or unreadable).
    IniSnapshot snapshot() const;
    // Stores value under the key, creating file, section and key as needed. A value the key
    // already holds leaves the file untouched. Throws IniFileError("Unable to write to " +
    // path) and leaves the file as it was on failure, also for an unchanged value when the
    // file could not be written. The file is written with mode 0600 and keeps the owner and
    // group it had (a run as root leaves a user's file that user's).
    void writeValue(const QString &section, const QString &key, const QString &value) const;
    // Stores every value in order, as writeValue() one after the other would, with one
    // replacement of the file: afterwards the file holds all of them or, on failure, none.
    void writeValues(const QList<KeyValue> &values) const;
    // Throws the error of writeValue() when a write could not replace the file now.
    void ensureWritable() const;
    // Removes the temporary files that a write ended half-way (a kill, a power cut) left
    // beside the file. For the start, before the file is written.
    void removeLeftovers() const;

private:
    [[noreturn]] void refuse(const char *why, int error) const;

    QString m_path;
};
