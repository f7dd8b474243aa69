#pragma once

#include <QString>

// The INI file service. Sections and keys are matched without regard to case; every call
// reads the file afresh and keeps nothing; a write replaces the whole file atomically and
// keeps every other line as it was. The file is UTF-8 text.
class IniFile {
public:
    static constexpr int MaxValueLength = 2047;

    explicit IniFile(QString path);

    const QString &path() const { return m_path; }

    // The key's text (at most MaxValueLength characters), or fallback when the file, the
    // section or the key is missing or the file cannot be read.
    QString readValue(const QString &section, const QString &key, const QString &fallback) const;
    // Stores value under the key, creating file (mode 0600), section and key as needed.
    // Throws IniFileError("Unable to write to " + path) and leaves the file as it was on failure.
    void writeValue(const QString &section, const QString &key, const QString &value) const;

private:
    QString m_path;
};
