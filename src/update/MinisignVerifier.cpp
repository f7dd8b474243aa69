/*
 * Decides whether a downloaded file was signed by the owner of one fixed public key, for one file
 * name and one version. The constructor decodes the key once; if that fails, m_hasKey stays false
 * and verify() throws on each call. verify() moves from the format to the file's signature, then
 * to the signature over the trusted comment, and only then reads the name and version from that
 * comment. That order matters, because until the second signature holds the comment is just
 * unproven text.
 */
#include "update/MinisignVerifier.h"

#include <QCoreApplication>
#include <QList>
#include <cstring>
#include <sodium.h>

namespace {

// The blank after the colon belongs to the prefix: a line without it is refused, and the signed
// comment text starts right behind it.
const QByteArray UntrustedPrefix = "untrusted comment: ";
const QByteArray TrustedPrefix = "trusted comment: ";

// Strict base64 (the original alphabet, with padding) of exactly `size` bytes.
bool decodeBase64(const QByteArray &text, unsigned char *out, size_t size) {
    // libsodium 1.0.18 decodes every byte above 0x7F as "/"; only the alphabet may pass.
    for (const char c : text)
        if (static_cast<unsigned char>(c) > 0x7F)
            return false;
    // The decoder refuses output longer than size, but it reports success for shorter output and
    // when it stops early at a foreign character. Comparing length and end closes both cases. A
    // 74-byte signature line, for instance, must be exactly 100 characters, including one "=".
    size_t length = 0;
    const char *end = nullptr;
    if (sodium_base642bin(out, size, text.constData(), size_t(text.size()), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0)
        return false;
    return length == size && end == text.constData() + text.size();
}

// The lines of a text file without their CR LF or LF endings.
QList<QByteArray> linesOf(const QByteArray &text) {
    // A final line ending makes split() add one empty entry, which is dropped: "a\nb\n" gives two
    // lines. Only one is dropped, so an extra blank line at the end still counts and breaks the
    // four-line rule in verify().
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray &line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

} // namespace

MinisignVerifier::MinisignVerifier(const QByteArray &publicKey) {
    if (sodium_init() < 0)
        return;
    // "Ed", the key id (8 bytes), the Ed25519 public key (32 bytes).
    unsigned char raw[2 + 8 + 32];
    // trimmed() tolerates a line ending around the key. m_hasKey is set last, after both parts are
    // copied from offsets 2 and 10, so it never announces a half-filled key.
    if (!decodeBase64(publicKey.trimmed(), raw, sizeof raw) || raw[0] != 'E' || raw[1] != 'd')
        return;
    std::memcpy(m_keyId.data(), raw + 2, m_keyId.size());
    std::memcpy(m_key.data(), raw + 10, m_key.size());
    m_hasKey = true;
}

QByteArray MinisignVerifier::commentField(const QByteArray &trustedComment,
                                          const QByteArray &name) {
    const QByteArray prefix = name + ':';
    qsizetype begin = 0;
    // In "timestamp:1\tfile:a.bin" the first field spans 0 to 11 and does not match "file:", so
    // begin moves to 12 and the second field yields "a.bin". A value ends at its first blank or
    // tab. With "<=" an empty last field gets its turn as well; it matches nothing and the loop
    // ends.
    while (begin <= trustedComment.size()) {
        qsizetype end = begin;
        while (end < trustedComment.size() && trustedComment.at(end) != '\t' &&
               trustedComment.at(end) != ' ')
            ++end;
        const QByteArray field = trustedComment.mid(begin, end - begin);
        if (field.startsWith(prefix))
            return field.mid(prefix.size());
        begin = end + 1;
    }
    return {};
}

void MinisignVerifier::verify(const QByteArray &data, const QByteArray &signatureFile,
                              const QString &fileName, const QString &version) const {
    if (!m_hasKey)
        throw MinisignError(
            QCoreApplication::translate("MinisignVerifier",
                                        "no usable update key is built into the program")
                .toStdString());

    const QList<QByteArray> lines = linesOf(signatureFile);
    if (lines.size() != 4 || !lines.at(0).startsWith(UntrustedPrefix) ||
        !lines.at(2).startsWith(TrustedPrefix))
        throw MinisignError(
            QCoreApplication::translate("MinisignVerifier",
                                        "the signature file is not in the minisign format")
                .toStdString());

    // "ED", the key id (8 bytes), the signature (64 bytes).
    unsigned char signature[2 + 8 + crypto_sign_BYTES];
    if (!decodeBase64(lines.at(1), signature, sizeof signature))
        throw MinisignError(
            QCoreApplication::translate("MinisignVerifier", "the signature line is not valid")
                .toStdString());
    if (signature[0] != 'E' || signature[1] != 'D')
        throw MinisignError(
            QCoreApplication::translate("MinisignVerifier",
                                        "only prehashed (\"ED\") signatures are accepted")
                .toStdString());
    // The key id only selects a clearer message; the proof is the Ed25519 check below, which a
    // signature by another key would fail anyway.
    if (std::memcmp(signature + 2, m_keyId.data(), m_keyId.size()) != 0)
        throw MinisignError(
            QCoreApplication::translate("MinisignVerifier", "the file was signed with another key")
                .toStdString());

    // BYTES_MAX is 64, which gives the BLAKE2b-512 hash that the "ED" form signs instead of the
    // file itself.
    unsigned char hash[crypto_generichash_BYTES_MAX];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char *>(data.constData()),
                       size_t(data.size()), nullptr, 0);
    if (crypto_sign_verify_detached(signature + 10, hash, sizeof hash, m_key.data()) != 0)
        throw MinisignError(
            QCoreApplication::translate("MinisignVerifier", "the file does not match its signature")
                .toStdString());

    unsigned char globalSignature[crypto_sign_BYTES];
    if (!decodeBase64(lines.at(3), globalSignature, sizeof globalSignature))
        throw MinisignError(QCoreApplication::translate("MinisignVerifier",
                                                        "the global signature line is not valid")
                                .toStdString());
    const QByteArray trustedComment = lines.at(2).mid(TrustedPrefix.size());
    // The signed message is the 64 raw signature bytes followed by the comment without its prefix.
    // This ties the comment to this very file signature, so one taken from another signature file
    // fails.
    const QByteArray signed_ =
        QByteArray(reinterpret_cast<const char *>(signature + 10), crypto_sign_BYTES) +
        trustedComment;
    if (crypto_sign_verify_detached(globalSignature,
                                    reinterpret_cast<const unsigned char *>(signed_.constData()),
                                    size_t(signed_.size()), m_key.data()) != 0)
        throw MinisignError(
            QCoreApplication::translate("MinisignVerifier",
                                        "the trusted comment does not match its signature")
                .toStdString());

    if (QString::fromUtf8(fileField(trustedComment)) != fileName)
        throw MinisignError(QCoreApplication::translate("MinisignVerifier",
                                                        "the signature was made for another file")
                                .toStdString());
    const QByteArray signedVersion = versionField(trustedComment);
    // Without this test, a missing version field would equal an empty version passed by the caller
    // and be accepted.
    if (signedVersion.isEmpty())
        throw MinisignError(
            QCoreApplication::translate("MinisignVerifier", "the signature names no version")
                .toStdString());
    if (QString::fromUtf8(signedVersion) != version)
        throw MinisignError(QCoreApplication::translate(
                                "MinisignVerifier", "the signature was made for another version")
                                .toStdString());
}
