#pragma once

#include <QLatin1String>
#include <QString>
#include <QUrl>

// Which addresses belong to the same service as a given one: the same scheme ("http:" or
// "https:"), host and port, or the step from "http:" to "https:" on the same host (at any port,
// since the secure connection proves the host). Redirections are followed, and update files
// fetched, only there.
class ServiceOrigin {
public:
    static bool isSameService(const QUrl &from, const QUrl &to) {
        const QString fromScheme = from.scheme().toLower();
        const QString toScheme = to.scheme().toLower();
        if (from.host().compare(to.host(), Qt::CaseInsensitive) != 0 || to.host().isEmpty())
            return false;
        if (fromScheme == QLatin1String("http") && toScheme == QLatin1String("https"))
            return true;
        if (fromScheme != toScheme ||
            (toScheme != QLatin1String("http") && toScheme != QLatin1String("https")))
            return false;
        const int defaultPort = toScheme == QLatin1String("https") ? 443 : 80;
        return from.port(defaultPort) == to.port(defaultPort);
    }
};
