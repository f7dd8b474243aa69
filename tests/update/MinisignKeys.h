#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A minisign key pair made with the minisign tool for one test run (no password), and
// signatures made with it, exactly as a publisher makes them.
class MinisignKeys {
public:
    // Empty when the tool is missing or failed: see error().
    MinisignKeys();

    bool isValid() const { return !m_publicKey.isEmpty(); }
    const QString &error() const { return m_error; }
    // The base64 line of the public key (the second line of its .pub file).
    const QByteArray &publicKey() const { return m_publicKey; }

    // The release the signatures of sign() are made for (the tests' newer version).
    static constexpr char DefaultVersion[] = "0.1.05020101.1";

    // The .minisig file of content signed under the file name `name` for DefaultVersion, with
    // the trusted comment "file:<name> version:<version>"; legacy makes the old unhashed "Ed"
    // form. Empty when the tool failed.
    QByteArray sign(const QString &name, const QByteArray &content, bool legacy = false);
    // The same with a trusted comment of the caller's; an empty one leaves minisign's own
    // ("timestamp:... file:<name> hashed", tab-separated).
    QByteArray signWithComment(const QString &name, const QByteArray &content,
                               const QString &trustedComment, bool legacy = false);

private:
    QTemporaryDir m_dir;
    QByteArray m_publicKey;
    QString m_error;
    int m_signatures = 0;
};
