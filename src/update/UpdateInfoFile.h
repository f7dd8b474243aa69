#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The update information file the service publishes: the version on offer, the addresses of
// its files, the release notes and the way to install.
//
// The body is 8-bit text. A key is its name followed by "=" (the message: by "={"), found
// anywhere in the text without regard to case; the first occurrence counts. A plain value runs
// up to the first control character, the message up to the first "}" and across lines. The
// last two characters of the body never belong to a value: every line ends with CR LF. A
// missing key gives an empty value; values are not trimmed.
class UpdateInfoFile {
public:
    static UpdateInfoFile parse(const QByteArray &body);

    // The plain value of key (with its "#"), or "" when the key is missing.
    QString value(const QString &key) const;
    // The braced value of key, or "" when the key is missing.
    QString bracedValue(const QString &key) const;

    QString version() const { return value(QStringLiteral("#version")); }
    // "#url", then "#url0", then "#url<n>" with n = entries found so far + 1, + 2, ... up to
    // the first one missing. A key with an empty value counts as missing.
    QStringList addresses() const;
    QString message() const { return bracedValue(QStringLiteral("#message")); }
    // The first character of "#method", or '\0' without one.
    QChar method() const;

private:
    QString m_text; // the body without its last two characters
};
