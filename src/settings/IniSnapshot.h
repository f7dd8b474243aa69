#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QVarLengthArray>

#include <optional>
#include <vector>

// The keys of a settings file as one reading of it found them, for many lookups without
// reading the file again. Sections and keys are matched without regard to case; the first key
// line of a name counts, as in IniFile.
//
// The index holds no names: only a hash of each key's name and where its lines are, so that
// a large file costs little memory to index. A lookup checks the name against the file.
class IniSnapshot {
public:
    IniSnapshot() = default;
    // A snapshot of the file that holds these bytes.
    explicit IniSnapshot(const QByteArray &file);

    // Replaces the key's stored text, as a write of it does.
    void setKey(const QString &section, const QString &key, const QByteArray &storedText);

    // The key's value as IniFile::readValue() gives it, or fallback when the key is missing.
    QString value(const QString &section, const QString &key, const QString &fallback) const;
    // True when the key is present with exactly this stored text, so that writing it would
    // leave the file as it is.
    bool holds(const QString &section, const QString &key, const QByteArray &storedText) const;

    // The index's hash of a section and key. Different names may share one; tests use that.
    static quint32 hashOf(const QString &section, const QString &key);

private:
    // Section and key as they are matched, in one string: case folded, with a line break
    // between them, which neither can hold; UTF-8, which keeps the index small.
    using MatchedName = QVarLengthArray<char, 256>;
    static void matchedName(const QString &section, const QString &key, MatchedName &name);
    // The same for names as the file holds them (UTF-8, without surrounding blanks).
    static void matchedName(QByteArrayView section, QByteArrayView key, MatchedName &name);
    static quint32 hashOf(const MatchedName &name);

    // A key line of the file, and the header line of the section it is in.
    struct Entry {
        quint32 hash;
        qsizetype sectionLine;
        qsizetype keyLine;
    };
    void addKey(QByteArrayView section, QByteArrayView key, qsizetype sectionLine,
                qsizetype keyLine);
    // The stored text of the key with this name: written since, or in the file.
    std::optional<QByteArrayView> storedText(const QString &section, const QString &key) const;

    QByteArray m_file;
    std::vector<Entry> m_entries;            // by hash, in file order among equal hashes
    QHash<QByteArray, QByteArray> m_written; // by matched name
};
