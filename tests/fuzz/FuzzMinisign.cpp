// Update signatures. The target makes two key pairs with libsodium (from fixed seeds, so that
// every run has the same keys) and signs one fixed file with the first, in minisign's format.
// The input is used as a signature file, as edits to the good signature file, as a public key
// line, as edits to the good key line, and as the signed file's content. Properties: a
// verifier accepts only the very signature that was made (same signature, same trusted
// comment), only for the signed bytes, the signed name and the signed version, and only with
// the signer's key; a verifier holding the other key accepts nothing. The fields read from a
// trusted comment are fields of it.

#include "FuzzCheck.h"
#include "FuzzEnvironment.h"
#include "update/MinisignVerifier.h"

#include <QByteArray>
#include <QList>
#include <array>
#include <cstddef>
#include <cstdint>
#include <sodium.h>

namespace {

const QByteArray signedContent = "#!/bin/sh\necho the update of the day\n";
const QString signedName = QStringLiteral("vantiro-viewer");
const QString signedVersion = QStringLiteral("0.1.05020101.1");
const QByteArray trustedComment = "file:vantiro-viewer version:0.1.05020101.1";

struct KeyPair {
    QByteArray id; // 8 bytes
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicKey{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secretKey{};

    KeyPair(char seedByte, const char *keyId)
        : id(keyId, 8) {
        std::array<unsigned char, crypto_sign_SEEDBYTES> seed{};
        seed.fill(static_cast<unsigned char>(seedByte));
        crypto_sign_seed_keypair(publicKey.data(), secretKey.data(), seed.data());
    }

    // The second line of the key's .pub file.
    QByteArray publicKeyLine() const {
        return (QByteArray("Ed") + id +
                QByteArray(reinterpret_cast<const char *>(publicKey.data()), int(publicKey.size())))
            .toBase64();
    }

    QByteArray sign(const QByteArray &message) const {
        QByteArray signature(crypto_sign_BYTES, Qt::Uninitialized);
        crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char *>(message.constData()),
                             size_t(message.size()), secretKey.data());
        return signature;
    }
};

// The parts of a signature file as minisign writes them.
struct Signature {
    QByteArray signatureLine;   // "ED", key id, signature of the content's BLAKE2b-512
    QByteArray trustedComment;  // after "trusted comment: "
    QByteArray globalSignature; // over the signature and the trusted comment

    QByteArray file() const {
        return "untrusted comment: signature from minisign secret key\n" +
               signatureLine.toBase64() + "\ntrusted comment: " + trustedComment + '\n' +
               globalSignature.toBase64() + '\n';
    }
};

Signature signedBy(const KeyPair &keys, const QByteArray &content, const QByteArray &comment) {
    QByteArray hash(crypto_generichash_BYTES_MAX, Qt::Uninitialized);
    crypto_generichash(reinterpret_cast<unsigned char *>(hash.data()), size_t(hash.size()),
                       reinterpret_cast<const unsigned char *>(content.constData()),
                       size_t(content.size()), nullptr, 0);
    const QByteArray signature = keys.sign(hash);
    return {QByteArray("ED") + keys.id + signature, comment, keys.sign(signature + comment)};
}

// Strict base64, or nothing.
std::optional<QByteArray> base64(const QByteArray &text) {
    const QByteArray::FromBase64Result result =
        QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!result || result.decoded.toBase64() != text)
        return std::nullopt;
    return result.decoded;
}

// The signature file read as the four lines of the format.
std::optional<Signature> readSignature(const QByteArray &file) {
    QList<QByteArray> lines = file.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray &line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    if (lines.size() != 4 || !lines.at(2).startsWith("trusted comment: "))
        return std::nullopt;
    const std::optional<QByteArray> signatureLine = base64(lines.at(1));
    const std::optional<QByteArray> globalSignature = base64(lines.at(3));
    if (!signatureLine || !globalSignature)
        return std::nullopt;
    return Signature{*signatureLine, lines.at(2).mid(17), *globalSignature};
}

// The input as edits of text: three bytes each, a position (two bytes, modulo the length
// plus one) and a byte that replaces the one there, is appended at the end, or (0) removes it.
QByteArray edited(QByteArray text, const QByteArray &edits) {
    for (qsizetype i = 0; i + 3 <= edits.size(); i += 3) {
        const qsizetype at =
            (quint8(edits.at(i)) << 8 | quint8(edits.at(i + 1))) % (text.size() + 1);
        const char byte = edits.at(i + 2);
        if (byte == '\0')
            text.remove(at, 1);
        else if (at == text.size())
            text.append(byte);
        else
            text[at] = byte;
    }
    return text;
}

bool accepts(const MinisignVerifier &verifier, const QByteArray &content,
             const QByteArray &signatureFile, const QString &name,
             const QString &version = signedVersion) {
    try {
        verifier.verify(content, signatureFile, name, version);
        return true;
    } catch (const MinisignError &) {
        return false;
    }
}

struct Keys {
    KeyPair signer{'\x11', "fuzzsign"};
    KeyPair stranger{'\x22', "fuzzothr"};
    Signature good = signedBy(signer, signedContent, trustedComment);
    MinisignVerifier signerVerifier{signer.publicKeyLine()};
    MinisignVerifier strangerVerifier{stranger.publicKeyLine()};
};

const Keys &keys() {
    static const Keys made;
    return made;
}

void checkSignatureFile(const QByteArray &file) {
    const Keys &k = keys();
    const auto shown = [&] { return fuzzShow(file, 400); };
    if (accepts(k.signerVerifier, signedContent, file, signedName)) {
        const std::optional<Signature> read = readSignature(file);
        fuzzRequire(read && read->signatureLine == k.good.signatureLine &&
                        read->globalSignature == k.good.globalSignature &&
                        read->trustedComment == k.good.trustedComment,
                    "only the signature that was made is accepted", shown);
    }
    fuzzRequire(!accepts(k.signerVerifier, signedContent + '\n', file, signedName) &&
                    !accepts(k.signerVerifier, QByteArray(), file, signedName),
                "a signature over other bytes is never accepted", shown);
    fuzzRequire(!accepts(k.signerVerifier, signedContent, file, signedName + u'2'),
                "a signature made for another file name is not accepted", shown);
    fuzzRequire(!accepts(k.signerVerifier, signedContent, file, signedName, signedVersion + u'0') &&
                    !accepts(k.signerVerifier, signedContent, file, signedName, QString()),
                "a signature made for another version is not accepted", shown);
    fuzzRequire(!accepts(k.strangerVerifier, signedContent, file, signedName),
                "nothing signed by another key is accepted", shown);
}

void checkPublicKey(const QByteArray &keyLine) {
    const Keys &k = keys();
    const MinisignVerifier verifier(keyLine);
    if (accepts(verifier, signedContent, k.good.file(), signedName))
        fuzzRequire(base64(keyLine.trimmed()) == base64(k.signer.publicKeyLine()),
                    "only the signer's key accepts its signature",
                    [&] { return fuzzShow(keyLine); });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    startFuzzApplication(FuzzApplication::Core);
    fuzzRequire(sodium_init() >= 0, "libsodium starts");
    const Keys &k = keys();
    fuzzRequire(k.signerVerifier.hasKey() && k.strangerVerifier.hasKey(), "the keys are usable");
    fuzzRequire(accepts(k.signerVerifier, signedContent, k.good.file(), signedName),
                "the signature that was made is accepted");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const Keys &k = keys();

    checkSignatureFile(input);
    checkSignatureFile(edited(k.good.file(), input));
    checkPublicKey(input);
    checkPublicKey(edited(k.signer.publicKeyLine(), input));
    if (accepts(k.signerVerifier, input, k.good.file(), signedName))
        fuzzRequire(input == signedContent, "the signature accepts only the signed bytes");

    for (const QByteArray &name : {QByteArray("file"), QByteArray("version")}) {
        const QByteArray field = MinisignVerifier::commentField(input, name);
        fuzzRequire(!field.contains('\t') && !field.contains(' ') &&
                        (field.isEmpty() || input.contains(name + ':' + field)),
                    "a field read is a field of the comment", [&] { return fuzzShow(input); });
    }
    fuzzRequire(MinisignVerifier::versionField(input) ==
                    MinisignVerifier::commentField(input, "version"),
                "the version field is the field named version", [&] { return fuzzShow(input); });
    return 0;
}
