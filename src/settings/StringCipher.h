#pragma once

#include <QByteArray>

// The settings file's string encoding: a keyed byte cipher followed by a printable text form
// "<length>:<groups of four characters>". Works on bytes.
class StringCipher {
public:
    StringCipher(quint16 key, quint16 multiplier, quint16 addend, char base);
    static StringCipher fromBuildSettings();

    QByteArray KeyEncrypt(const QByteArray &plain) const;
    QByteArray KeyDecrypt(const QByteArray &cipher) const;
    QByteArray TextEncode(const QByteArray &bytes) const;
    // Never fails: text that is not in the encoded form decodes to some byte string.
    QByteArray TextDecode(const QByteArray &text) const;

    QByteArray EncodeString(const QByteArray &value) const;
    QByteArray DecodeString(const QByteArray &stored) const;

private:
    quint16 m_key;
    quint16 m_multiplier;
    quint16 m_addend;
    char m_base;
};
