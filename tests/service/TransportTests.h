#pragma once

#include "ScopedVariable.h"

#include "LoopbackHttpServer.h"
#include "core/HttpTransport.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>

#include <functional>

Q_DECLARE_METATYPE(LoopbackHttpServer::Script)

// What the tests of the real transport share: the loopback server's path, a log of the
// transport's events, and the pieces of raw requests and responses.

inline constexpr char ViewerPath[] = "/desktop/viewerv0.php";

// Records the transport's events as lines of text, in order:
//   "progress [content type] declared received", "done [content type] size [body]",
//   "anyError", "httpError code [body]", "hostUnreachable".
// `inside` runs within every handler after the line is written, to act from there.
struct TransportEventLog {
    QStringList lines;
    int depth = 0;
    int maxDepth = 0;
    std::function<void(const QString &event)> inside;

    explicit TransportEventLog(HttpTransport &http) {
        http.events.OnProgress = [this](const QByteArray &type, qint64 declared, qint64 read) {
            handle("progress", QString("progress [%1] %2 %3")
                                   .arg(QString::fromLatin1(type))
                                   .arg(declared)
                                   .arg(read));
        };
        http.events.OnDone = [this](const QByteArray &type, qint64 size, const QByteArray &body) {
            handle("done", QString("done [%1] %2 [%3]")
                               .arg(QString::fromLatin1(type))
                               .arg(size)
                               .arg(QString::fromLatin1(body)));
        };
        http.events.OnAnyError = [this] { handle("anyError", "anyError"); };
        http.events.OnHTTPError = [this](int code, const QByteArray &body) {
            handle("httpError",
                   QString("httpError %1 [%2]").arg(code).arg(QString::fromLatin1(body)));
        };
        http.events.OnHostUnreachable = [this] { handle("hostUnreachable", "hostUnreachable"); };
    }

    void handle(const QString &event, const QString &line) {
        lines << line;
        maxDepth = std::max(maxDepth, ++depth);
        // Leaves the depth right even when `inside` throws.
        struct Leave {
            int &depth;
            ~Leave() { --depth; }
        } leave{depth};
        if (inside)
            inside(event);
    }

    QStringList progress() const { return lines.filter(QRegularExpression("^progress ")); }
    QStringList outcome() const {
        QStringList out;
        for (const QString &line : lines)
            if (!line.startsWith("progress "))
                out << line;
        return out;
    }
};

// "<vantiro><row>0</row><row>1</row>...<row>39</row></vantiro>" compressed with gzip.
QByteArray gzippedBody();
QByteArray head(const QByteArray &statusLine, const QList<QByteArray> &headerLines);
// A modal box: a nested event loop that runs until `closedWhen` says the user would close it
// (at most five seconds), and a moment longer.
void runModalLoop(const std::function<bool()> &closedWhen = [] { return true; });
// Header lines of a raw request, by lower-case name.
QMap<QByteArray, QByteArray> headersOf(const QByteArray &request);
QByteArray requestLineOf(const QByteArray &request);
QByteArray bodyOf(const QByteArray &request);

// A request has ended, and all its events have been handled, once the transport is idle.
#define WAIT_IDLE(http) QTRY_VERIFY_WITH_TIMEOUT(!(http).isBusy(), 10000)

// Sets VANTIRO_BASE_URL until the object goes, then puts back what was there.
class ScopedBaseUrl : public ScopedVariable {
public:
    explicit ScopedBaseUrl(const QByteArray &url)
        : ScopedVariable("VANTIRO_BASE_URL", url) {}
};
