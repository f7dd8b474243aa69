#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <stdexcept>

// A signature that does not prove that the publisher signed a file.
class MinisignError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Checks minisign signatures against one trusted public key.
//
// A signature file has four lines: "untrusted comment: ...", the base64 signature line
// ("ED", the key id, and Ed25519 over the BLAKE2b-512 of the file), "trusted comment: ...",
// and the base64 global signature (Ed25519 over the file signature followed by the trusted
// comment). Only the prehashed "ED" form is accepted. The trusted comment must name the file
// in its "file:" field and the release in its "version:" field (minisign -S -t "file:NAME
// version:X.Y.Z.B"), so that the signature of one file cannot pass for another, nor an old
// release for the version on offer.
class MinisignVerifier {
public:
    // publicKey: the base64 line of a minisign public key (the second line of its .pub
    // file). An unusable key makes every verification fail.
    explicit MinisignVerifier(const QByteArray &publicKey);

    bool hasKey() const { return m_hasKey; }

    // Returns when signatureFile proves that the key's owner signed data under fileName as a
    // file of the release `version`; throws MinisignError otherwise.
    void verify(const QByteArray &data, const QByteArray &signatureFile, const QString &fileName,
                const QString &version) const;

    // The value of the field "name:" of a trusted comment, whose fields are separated by tabs
    // (minisign's own comment) or blanks; empty when there is none. The first one counts.
    static QByteArray commentField(const QByteArray &trustedComment, const QByteArray &name);
    static QByteArray fileField(const QByteArray &trustedComment) {
        return commentField(trustedComment, "file");
    }
    static QByteArray versionField(const QByteArray &trustedComment) {
        return commentField(trustedComment, "version");
    }

private:
    bool m_hasKey = false;
    std::array<unsigned char, 8> m_keyId{};
    std::array<unsigned char, 32> m_key{};
};
