#pragma once

#include "settings/IniFile.h"
#include "settings/StringCipher.h"

#include <QString>

// The settings component: strings encoded with the cipher, integers and booleans plain.
// Writes throw IniFileError (see IniFile).
class IniSettings {
public:
    explicit IniSettings(StringCipher cipher = StringCipher::fromBuildSettings());

    void setIniFile(const QString &path) { m_file = IniFile(path); }
    const QString &iniFile() const { return m_file.path(); }

    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    qint32 ReadInteger(const QString &section, const QString &key, qint32 def) const;
    bool ReadBool(const QString &section, const QString &key, bool def) const;
    void WriteString(const QString &section, const QString &key, const QString &value) const;
    void WriteInteger(const QString &section, const QString &key, qint32 value) const;
    void WriteBool(const QString &section, const QString &key, bool value) const;

    // The integer rules of the file: blanks, one sign, "$", "x", "X", "0x", "0X" hex prefixes.
    static bool parseInteger(const QString &text, qint32 &value);

private:
    StringCipher m_cipher;
    IniFile m_file{QString()};
};
