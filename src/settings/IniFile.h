#pragma once

#include "settings/IniLine.h"

#include <QCoreApplication>
#include <QString>

class IniSnapshot;

// The INI file service. Sections and keys are matched without regard to case; every call
// reads the file afresh and keeps nothing; a write replaces the whole file atomically and
// keeps every other line as it was. The file is UTF-8 text.
class IniFile {
    Q_DECLARE_TR_FUNCTIONS(IniFile)

public:
    static constexpr int MaxValueLength = IniLine::MaxValueLength;

    explicit IniFile(QString path);

    const QString &path() const { return m_path; }

    // The key's text (at most MaxValueLength characters), or fallback when the file, the
    // section or the key is missing or the file cannot be read.
    QString readValue(const QString &section, const QString &key, const QString &fallback) const;
    // Every key of the file as it is now (nothing when the file is missing or unreadable).
    IniSnapshot snapshot() const;
    // Stores value under the key, creating file (mode 0600), section and key as needed. A value
    // the key already holds leaves the file untouched. Throws IniFileError("Unable to write to "
    // + path) and leaves the file as it was on failure, also for an unchanged value when the
    // file could not be written.
    void writeValue(const QString &section, const QString &key, const QString &value) const;
    // Throws the error of writeValue() when a write could not replace the file now.
    void ensureWritable() const;

private:
    [[noreturn]] void refuse(const char *why, int error) const;

    QString m_path;
};
