#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <utility>

// The keys of a settings file as one reading of it found them, for many lookups without
// reading the file again. Sections and keys are matched without regard to case; the first key
// line of a name counts, as in IniFile.
class IniSnapshot {
public:
    // Records a key line's stored text (the bytes after "="); a later line of the same section
    // and key is ignored.
    void addKey(const QString &section, const QString &key, const QByteArray &storedText);
    // Replaces the key's stored text, as a write of it does.
    void setKey(const QString &section, const QString &key, const QByteArray &storedText);

    // The key's value as IniFile::readValue() gives it, or fallback when the key is missing.
    QString value(const QString &section, const QString &key, const QString &fallback) const;
    // True when the key is present with exactly this stored text, so that writing it would
    // leave the file as it is.
    bool holds(const QString &section, const QString &key, const QByteArray &storedText) const;

private:
    using Name = std::pair<QString, QString>;
    static Name nameOf(const QString &section, const QString &key);

    QHash<Name, QByteArray> m_storedTexts;
};
