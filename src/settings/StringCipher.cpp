#include "settings/StringCipher.h"

#include "BuildConfig.h"

#include <limits>

namespace {

constexpr int GroupBytes = 3;
constexpr int GroupChars = 4;

// The state follows the enciphered byte in both directions.
quint16 nextState(quint16 state, quint8 enciphered, quint16 multiplier, quint16 addend) {
    const quint32 next = (quint32(state) + enciphered) * multiplier + addend;
    return quint16(next & 0xFFFFu);
}

} // namespace

StringCipher::StringCipher(quint16 key, quint16 multiplier, quint16 addend, char base)
    : m_key(key)
    , m_multiplier(multiplier)
    , m_addend(addend)
    , m_base(base) {}

StringCipher StringCipher::fromBuildSettings() {
    return StringCipher(BuildConfig::EncKey, BuildConfig::EncMult, BuildConfig::EncAdd,
                        char(BuildConfig::EncBase));
}

QByteArray StringCipher::KeyEncrypt(const QByteArray &plain) const {
    QByteArray out(plain.size(), Qt::Uninitialized);
    quint16 k = m_key;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const quint8 c = quint8(plain[i]) ^ quint8(k >> 8);
        out[i] = char(c);
        k = nextState(k, c, m_multiplier, m_addend);
    }
    return out;
}

QByteArray StringCipher::KeyDecrypt(const QByteArray &cipher) const {
    QByteArray out(cipher.size(), Qt::Uninitialized);
    quint16 k = m_key;
    for (qsizetype i = 0; i < cipher.size(); ++i) {
        const quint8 c = quint8(cipher[i]);
        out[i] = char(c ^ quint8(k >> 8));
        k = nextState(k, c, m_multiplier, m_addend);
    }
    return out;
}

QByteArray StringCipher::TextEncode(const QByteArray &bytes) const {
    QByteArray padded = bytes;
    if (padded.isEmpty())
        padded = QByteArray("  \0", 3);
    while (padded.size() % GroupBytes != 0)
        padded.append(' ');

    QByteArray out = QByteArray::number(bytes.size());
    out.append(':');
    out.reserve(out.size() + padded.size() / GroupBytes * GroupChars);
    for (qsizetype i = 0; i < padded.size(); i += GroupBytes) {
        const quint32 v = (quint32(quint8(padded[i])) << 16) |
                          (quint32(quint8(padded[i + 1])) << 8) | quint32(quint8(padded[i + 2]));
        for (int shift = 18; shift >= 0; shift -= 6)
            out.append(char(quint8(m_base) + ((v >> shift) & 63u)));
    }
    return out;
}

// Stored text that is not in the encoded form (the program never writes it, but a file edited
// by hand or cut at the read limit may hold it) still decodes, by these rules:
// - without ":" the whole text is the body and every decoded byte is kept;
// - a length part that is not a plain decimal number (empty, signed, blanks, other characters)
//   keeps every decoded byte, and so does a length larger than what the body yields;
// - an incomplete group of fewer than four characters at the end of the body is ignored;
// - a character outside the alphabet counts as its code minus the base, taken modulo 64.
QByteArray StringCipher::TextDecode(const QByteArray &text) const {
    const qsizetype colon = text.indexOf(':');
    const QByteArray lengthPart = colon < 0 ? QByteArray() : text.left(colon);
    const QByteArray body = colon < 0 ? text : text.mid(colon + 1);

    qsizetype keep = std::numeric_limits<qsizetype>::max();
    if (!lengthPart.isEmpty()) {
        bool allDigits = true;
        qsizetype value = 0;
        for (char ch : lengthPart) {
            if (ch < '0' || ch > '9') {
                allDigits = false;
                break;
            }
            if (value <= (std::numeric_limits<qsizetype>::max() - 9) / 10)
                value = value * 10 + (ch - '0');
            else
                value = std::numeric_limits<qsizetype>::max(); // huge: keep everything
        }
        if (allDigits)
            keep = value;
    }

    QByteArray out;
    out.reserve(body.size() / GroupChars * GroupBytes);
    for (qsizetype i = 0; i + GroupChars <= body.size(); i += GroupChars) {
        quint32 v = 0;
        for (int j = 0; j < GroupChars; ++j) {
            const int value = (int(quint8(body[i + j])) - int(quint8(m_base))) & 63;
            v = (v << 6) | quint32(value);
        }
        out.append(char((v >> 16) & 0xFFu));
        out.append(char((v >> 8) & 0xFFu));
        out.append(char(v & 0xFFu));
    }
    if (keep < out.size())
        out.truncate(keep);
    return out;
}

QByteArray StringCipher::EncodeString(const QByteArray &value) const {
    return TextEncode(KeyEncrypt(value));
}

QByteArray StringCipher::DecodeString(const QByteArray &stored) const {
    return KeyDecrypt(TextDecode(stored));
}
