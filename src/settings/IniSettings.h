#pragma once

#include "settings/IniFile.h"
#include "settings/IniSnapshot.h"
#include "settings/StringCipher.h"

#include <QString>
#include <optional>

// The settings component: strings encoded with the cipher, integers and booleans plain.
// Writes throw IniFileError (see IniFile).
//
// Every operation reads the file afresh, unless a SnapshotScope is held: then the file is read
// once when the outermost scope opens, reads are answered from that reading (and from what was
// written since), and a write of the text the key already holds touches nothing.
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

    explicit IniSettings(StringCipher cipher = StringCipher::fromBuildSettings());

    void setIniFile(const QString &path) { m_file = IniFile(path); }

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

    StringCipher m_cipher;
    IniFile m_file{QString()};
    int m_snapshotDepth = 0;
    std::optional<IniSnapshot> m_snapshot;
};
