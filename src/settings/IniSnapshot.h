#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// The keys of a settings file as one reading of it found them, for many lookups without
// reading the file again. Sections and keys are matched without regard to case; the first key
// line of a name counts, as in IniFile.
class IniSnapshot {
public:
    IniSnapshot() = default;
    // A snapshot of the file that holds these bytes; the stored texts of its keys are read
    // from them without a copy each.
    explicit IniSnapshot(const QByteArray &file)
        : m_file(file) {}

    // Makes room for this many keys.
    void reserve(qsizetype keys) { m_storedTexts.reserve(keys); }
    // Records a key line's stored text, the bytes of the file from textBegin on (after "=");
    // a later line of the same section and key is ignored.
    void addKey(const QString &section, const QString &key, qsizetype textBegin,
                qsizetype textLength);
    // Replaces the key's stored text, as a write of it does.
    void setKey(const QString &section, const QString &key, const QByteArray &storedText);

    // The key's value as IniFile::readValue() gives it, or fallback when the key is missing.
    QString value(const QString &section, const QString &key, const QString &fallback) const;
    // True when the key is present with exactly this stored text, so that writing it would
    // leave the file as it is.
    bool holds(const QString &section, const QString &key, const QByteArray &storedText) const;

private:
    // Section and key as they are matched, in one string: case folded, with a line break
    // between them, which neither can hold; UTF-8, which keeps the index small.
    static QByteArray nameOf(const QString &section, const QString &key);

    // Never changed, so that the stored texts taken from it stay valid.
    QByteArray m_file;
    QHash<QByteArray, QByteArray> m_storedTexts;
};
