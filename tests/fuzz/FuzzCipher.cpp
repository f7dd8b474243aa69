// The settings file's string cipher. Any stored text decodes without harm; whatever is encoded
// decodes back to itself, under the build's cipher settings and under settings taken from the
// input; the stored form is "<length>:" and groups of four characters of the alphabet.

#include "BuildConfig.h"
#include "FuzzCheck.h"
#include "settings/StringCipher.h"

#include <QByteArray>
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
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    checkCipher(StringCipher::fromBuildSettings(), char(BuildConfig::EncBase), input);
    const CipherSettings own = settingsFrom(input);
    checkCipher(StringCipher(own.key, own.multiplier, own.addend, own.base), own.base, input);
    return 0;
}
