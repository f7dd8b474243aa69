#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// An address that may be handed to a web browser: an "http:" or "https:" URL with a host, in
// its encoded form. Anything else (another scheme, no host, a text that is no URL) is not one,
// so that no outside text can reach a browser as an option or as a local file or program.
class WebAddress {
public:
    // The encoded form of address, or nothing when it is not a web address.
    static std::optional<QString> parse(const QString &address) {
        const QUrl url(address);
        if (!url.isValid() || url.host().isEmpty())
            return std::nullopt;
        const QString scheme = url.scheme().toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            return std::nullopt;
        QString encoded = QString::fromLatin1(url.toEncoded());
        // Never read as an option, whatever the parser made of it.
        if (encoded.startsWith(QLatin1Char('-')))
            return std::nullopt;
        return encoded;
    }
};
