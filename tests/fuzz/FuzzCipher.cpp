// The settings file's string cipher. Any stored text decodes without harm; whatever is encoded
// decodes back to itself, under the build's cipher settings and under settings taken from the
// input; the stored form is "<length>:" and groups of four characters of the alphabet. Every
// encoding and every decoding of a text in the stored form is the one the cipher's rules give,
// stated here on their own (ruledEncoding, ruledDecoding) and pinned by known answers worked
// out by hand from those rules.

#include "BuildConfig.h"
#include "FuzzCheck.h"
#include "settings/StringCipher.h"

#include <QByteArray>
#include <QList>
#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

struct CipherSettings {
    quint16 key;
    quint16 multiplier;
    quint16 addend;
    char base;
};

// The first seven bytes of the input as cipher settings, with the base kept where the build
// allows it (all 64 characters printable, no blank, no quotes: 40 to 63).
CipherSettings settingsFrom(const QByteArray &input) {
    const auto byte = [&input](int i) {
        return quint16(i < input.size() ? quint8(input.at(i)) : 0);
    };
    return {quint16(byte(0) << 8 | byte(1)), quint16(byte(2) << 8 | byte(3)),
            quint16(byte(4) << 8 | byte(5)), char(40 + byte(6) % 24)};
}

// The rules. KeyEncrypt: each byte s becomes c = s XOR the high byte of the 16-bit state, which
// then becomes ((state + c) * multiplier + addend) mod 65536, from state = key. TextEncode:
// the decimal byte count, ":", then the bytes padded with blanks to whole groups of three (an
// empty string as blank, blank, zero), each group as the 24-bit number b0 b1 b2 in four
// characters of 6 bits each, most significant first, the character for n being base + n.
QByteArray ruledEncoding(const CipherSettings &settings, const QByteArray &plain) {
    QByteArray bytes;
    unsigned state = settings.key;
    for (const char s : plain) {
        const unsigned c = (unsigned(quint8(s)) ^ (state >> 8)) & 0xFF;
        bytes.append(char(c));
        state = ((state + c) * settings.multiplier + settings.addend) % 65536;
    }
    if (bytes.isEmpty())
        bytes = QByteArray("  \0", 3);
    while (bytes.size() % 3 != 0)
        bytes.append(' ');
    QByteArray stored = QByteArray::number(plain.size()) + ':';
    for (qsizetype i = 0; i < bytes.size(); i += 3) {
        const unsigned v = unsigned(quint8(bytes[i])) * 65536 +
                           unsigned(quint8(bytes[i + 1])) * 256 + unsigned(quint8(bytes[i + 2]));
        for (const int shift : {18, 12, 6, 0})
            stored.append(char(settings.base + int((v >> shift) % 64)));
    }
    return stored;
}

// The reverse for a text in the stored form (digits, ":", whole groups of alphabet
// characters): each group's number gives three bytes, of which the first length are kept
// (all when fewer), and KeyDecrypt advances the state with the enciphered byte c as KeyEncrypt
// does.
QByteArray ruledDecoding(const CipherSettings &settings, const QByteArray &stored) {
    const qsizetype colon = stored.indexOf(':');
    const qsizetype length = stored.left(colon).toLongLong();
    const QByteArray body = stored.mid(colon + 1);
    QByteArray bytes;
    for (qsizetype i = 0; i + 4 <= body.size(); i += 4) {
        unsigned v = 0;
        for (int j = 0; j < 4; ++j)
            v = v * 64 + unsigned(body[i + j] - settings.base);
        bytes.append(char(v / 65536)).append(char(v / 256 % 256)).append(char(v % 256));
    }
    bytes.truncate(std::min(length, bytes.size()));
    QByteArray plain;
    unsigned state = settings.key;
    for (const char c : bytes) {
        plain.append(char((unsigned(quint8(c)) ^ (state >> 8)) & 0xFF));
        state = ((state + unsigned(quint8(c))) * settings.multiplier + settings.addend) % 65536;
    }
    return plain;
}

// A stored form the rules decode: up to four digits of length, ":", whole groups of alphabet
// characters.
bool isStoredForm(const QByteArray &text, char base) {
    const qsizetype colon = text.indexOf(':');
    if (colon <= 0 || colon > 4 || (text.size() - colon - 1) % 4 != 0)
        return false;
    for (qsizetype i = 0; i < colon; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    for (qsizetype i = colon + 1; i < text.size(); ++i)
        if (text[i] < base || text[i] > base + 63)
            return false;
    return true;
}

// Worked out by hand from the rules, e.g. "A" under the first settings: 0x41 XOR 0x12 = 0x53,
// padded 53 20 20, which is 20, 50, 0 and 32 in 6-bit parts: "D", "b", "0", "P" from "0".
struct KnownAnswer {
    CipherSettings settings;
    QByteArray plain;
    QByteArray stored;
};

const QList<KnownAnswer> &knownAnswers() {
    static const CipherSettings first{0x1234, 0x9C35, 0x3A1D, '0'};
    static const CipherSettings second{0xFFFF, 0xFFFF, 0xFFFF, '?'};
    static const QList<KnownAnswer> answers{
        {first, "", "0:8200"},
        {first, "A", "1:Db0P"},
        {first, "ann", "3:LkCk"},
        {first, "p\xc3\xa4ss w0rd!", "11:H[R@PRN;]i3B\\44P"},
        {first, QByteArray("\x00%Jo\x94\xb9\xde", 7), "7:4Xl;f`A0[R0P"},
        {second, "", "0:GA??"},
        {second, "A", "1:na?_"},
        {second, "ann", "3:fhDm"},
        {second, "p\xc3\xa4ss w0rd!", "11:brqcbFN^aK}Le|w_"},
        {second, QByteArray("\x00%Jo\x94\xb9\xde", 7), "7:~|hIcElEva?_"},
    };
    return answers;
}

void checkKnownAnswers() {
    for (const KnownAnswer &answer : knownAnswers()) {
        const CipherSettings &s = answer.settings;
        const StringCipher cipher(s.key, s.multiplier, s.addend, s.base);
        fuzzRequire(ruledEncoding(s, answer.plain) == answer.stored,
                    "the rules give the known answers", [&] { return fuzzShow(answer.plain); });
        fuzzRequire(cipher.EncodeString(answer.plain) == answer.stored,
                    "the cipher gives the known answers", [&] {
                        return fuzzShow(answer.plain) + QStringLiteral(" stored as ") +
                               fuzzShow(cipher.EncodeString(answer.plain));
                    });
        fuzzRequire(cipher.DecodeString(answer.stored) == answer.plain,
                    "the cipher decodes the known answers",
                    [&] { return fuzzShow(answer.stored); });
    }
}

// A text in the stored form made from the input: a length from its first byte, then its bytes
// as alphabet characters, in whole groups.
QByteArray storedFormFrom(const QByteArray &input, char base) {
    QByteArray text = QByteArray::number(input.isEmpty() ? 0 : quint8(input.at(0)) % 40) + ':';
    for (qsizetype i = 1; i < input.size() || (text.size() - text.indexOf(':') - 1) % 4 != 0; ++i)
        text.append(char(base + (i < input.size() ? quint8(input.at(i)) % 64 : 0)));
    return text;
}

void checkRules(const StringCipher &cipher, const CipherSettings &settings,
                const QByteArray &input) {
    const QByteArray stored = cipher.EncodeString(input);
    fuzzRequire(stored == ruledEncoding(settings, input), "a string is encoded by the rules", [&] {
        return fuzzShow(input) + QStringLiteral(" stored as ") + fuzzShow(stored) +
               QStringLiteral(" instead of ") + fuzzShow(ruledEncoding(settings, input));
    });
    for (const QByteArray &text : {input, storedFormFrom(input, settings.base)}) {
        if (!isStoredForm(text, settings.base))
            continue;
        fuzzRequire(cipher.DecodeString(text) == ruledDecoding(settings, text),
                    "a stored text is decoded by the rules", [&] {
                        return fuzzShow(text) + QStringLiteral(" decoded as ") +
                               fuzzShow(cipher.DecodeString(text)) +
                               QStringLiteral(" instead of ") +
                               fuzzShow(ruledDecoding(settings, text));
                    });
    }
}

void checkStoredForm(const QByteArray &stored, qsizetype plainSize, char base) {
    const qsizetype colon = stored.indexOf(':');
    fuzzRequire(colon > 0 && stored.left(colon) == QByteArray::number(plainSize),
                "the stored form starts with the length and a colon",
                [&] { return fuzzShow(stored); });
    const QByteArray groups = stored.mid(colon + 1);
    const qsizetype groupCount = plainSize == 0 ? 1 : (plainSize + 2) / 3;
    fuzzRequire(groups.size() == groupCount * 4, "the stored form has one group per three bytes",
                [&] { return fuzzShow(stored); });
    for (const char c : groups)
        fuzzRequire(c >= base && c <= base + 63, "the stored form uses the alphabet only",
                    [&] { return fuzzShow(stored); });
}

void checkCipher(const StringCipher &cipher, char base, const QByteArray &input) {
    // Any stored text decodes, to at most three bytes per four characters.
    const QByteArray decoded = cipher.DecodeString(input);
    fuzzRequire(decoded.size() <= (input.size() / 4) * 3,
                "decoding never makes more bytes than the text holds");

    const QByteArray enciphered = cipher.KeyEncrypt(input);
    fuzzRequire(enciphered.size() == input.size(), "the key cipher keeps the length");
    fuzzRequire(cipher.KeyDecrypt(enciphered) == input, "the key cipher decrypts what it encrypts");

    const QByteArray text = cipher.TextEncode(input);
    checkStoredForm(text, input.size(), base);
    fuzzRequire(cipher.TextDecode(text) == input, "the text form decodes what it encodes",
                [&] { return fuzzShow(input); });

    const QByteArray stored = cipher.EncodeString(input);
    checkStoredForm(stored, input.size(), base);
    fuzzRequire(cipher.DecodeString(stored) == input, "a string decodes to what was encoded",
                [&] { return fuzzShow(input) + QStringLiteral(" stored as ") + fuzzShow(stored); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool knownAnswersChecked = (checkKnownAnswers(), true);
    Q_UNUSED(knownAnswersChecked);
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const CipherSettings build{BuildConfig::EncKey, BuildConfig::EncMult, BuildConfig::EncAdd,
                               char(BuildConfig::EncBase)};
    checkCipher(StringCipher::fromBuildSettings(), build.base, input);
    checkRules(StringCipher::fromBuildSettings(), build, input);
    const CipherSettings own = settingsFrom(input);
    const StringCipher ownCipher(own.key, own.multiplier, own.addend, own.base);
    checkCipher(ownCipher, own.base, input);
    checkRules(ownCipher, own, input);
    return 0;
}
