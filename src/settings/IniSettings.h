#pragma once

#include "settings/IniFile.h"
#include "settings/IniSnapshot.h"
#include "settings/StringCipher.h"

#include <QList>
#include <QString>
#include <optional>

// The settings component: strings encoded with the cipher, integers and booleans plain.
// Writes throw IniFileError (see IniFile).
//
// Every operation reads the file afresh, unless a SnapshotScope is held: then the file is read
// once when the outermost scope opens, reads are answered from that reading (and from what was
// written since), and a write of the text the key already holds touches nothing.
//
// Every write replaces the file at once, unless a WriteBatch is held: then writes are kept,
// and the batch's commit() stores all of them with one replacement of the file.
class IniSettings {
public:
    class SnapshotScope {
    public:
        explicit SnapshotScope(IniSettings &settings);
        ~SnapshotScope();
        SnapshotScope(const SnapshotScope &) = delete;
        SnapshotScope &operator=(const SnapshotScope &) = delete;

    private:
        IniSettings &m_settings;
    };

    // Many writes as one: from the moment it is made, writes are kept, and reads see them;
    // commit() writes them all with one replacement of the file, so that the file holds all
    // of them or none (commit() throws IniFileError then, and nothing is written). A batch
    // that goes without commit() writes nothing. A batch made while another is held joins it:
    // its commit() leaves the writing to the outermost one's.
    //
    //     IniSettings::WriteBatch batch(settings);
    //     settings.WriteInteger("Layout", "mfl", left);
    //     settings.WriteBool("Settings", "autologin", autoLogin);
    //     batch.commit();
    class WriteBatch {
    public:
        explicit WriteBatch(IniSettings &settings);
        ~WriteBatch();
        WriteBatch(const WriteBatch &) = delete;
        WriteBatch &operator=(const WriteBatch &) = delete;

        void commit();

    private:
        IniSettings &m_settings;
        bool m_done = false;
    };

    explicit IniSettings(StringCipher cipher = StringCipher::fromBuildSettings());

    void setIniFile(const QString &path) { m_file = IniFile(path); }
    // Removes what writes ended half-way left beside the file (see IniFile::removeLeftovers).
    void removeLeftovers() const { m_file.removeLeftovers(); }

    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    qint32 ReadInteger(const QString &section, const QString &key, qint32 def) const;
    bool ReadBool(const QString &section, const QString &key, bool def) const;
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, qint32 value);
    void WriteBool(const QString &section, const QString &key, bool value);

    // The integer rules of the file: blanks, one sign, "$", "x", "X", "0x", "0X" hex prefixes.
    static bool parseInteger(const QString &text, qint32 &value);

private:
    QString readValue(const QString &section, const QString &key, const QString &fallback) const;
    void writeValue(const QString &section, const QString &key, const QString &value);
    void writeBatch();
    // The text a write of the open batch gave the key, the latest one.
    std::optional<QString> batchedValue(const QString &section, const QString &key) const;

    StringCipher m_cipher;
    IniFile m_file{QString()};
    int m_snapshotDepth = 0;
    std::optional<IniSnapshot> m_snapshot;
    int m_batchDepth = 0;
    QList<IniFile::KeyValue> m_batch;
};
