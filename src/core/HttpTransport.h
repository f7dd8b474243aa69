#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <functional>
#include <utility>

// What a request carries; taken by StartRequest, so later changes affect only later requests.
struct HttpRequestSettings {
    QString url;
    QByteArray postData;    // POST when non-empty, GET otherwise
    QByteArray agent;       // User-Agent
    QByteArray acceptTypes; // Accept
    // Further headers of the caller's own (name, value), sent as given.
    QList<std::pair<QByteArray, QByteArray>> headers;
    int connectTimeoutMs = 30000;
    int transferBufferSize = 4096;
    // The most bytes of a response body taken; a body declared or grown past it ends the
    // request at once as a failed one (OnAnyError alone). 0: no limit.
    static constexpr qint64 DefaultBodyLimit = 128 * 1024 * 1024;
    qint64 bodyLimit = DefaultBodyLimit;
};

// The events of one request, delivered on the GUI thread in this order:
//   success:                       OnDone
//   HTTP error:                    OnAnyError, then OnHTTPError
//   no status line:                OnAnyError, then OnHostUnreachable
//   short body (declared length):  OnAnyError
//   unreadable Content-Length:     OnAnyError (not digits, negative, two different values)
//   body past settings.bodyLimit:  OnAnyError
//   redirected to another origin:  OnAnyError
//   abandoned by AbortRequest:     nothing
// OnProgress follows every piece of the body read (at most transferBufferSize bytes).
// A body may be taken piece by piece as it arrives: when the first piece of a response with
// status 200 or 206 comes, OnBodyStart is asked with its Content-Type; when it says yes, every
// piece goes to OnBodyPiece before its OnProgress, the transport keeps none of them, and
// OnDone gets an empty stream with the number of bytes received. Whether such a body counts
// is decided by the events above, as for any other body: a request that fails, is abandoned
// or runs past its declared length has no OnDone.
// An exception thrown by the OnDone handler is caught by the transport and reported as
// OnAnyError; the next event of a request waits until the handler of the previous returned.
struct HttpTransportEvents {
    std::function<void(const QByteArray &contentType, qint64 fileSize, const QByteArray &stream)>
        OnDone;
    std::function<void(const QByteArray &contentType, qint64 dataSize, qint64 bytesRead)>
        OnProgress;
    std::function<void()> OnAnyError;
    std::function<void(int errorCode, const QByteArray &stream)> OnHTTPError;
    std::function<void()> OnHostUnreachable;
    std::function<bool(const QByteArray &contentType)> OnBodyStart;
    std::function<void(QByteArrayView piece)> OnBodyPiece;
};

// One request at a time, run asynchronously; its outcome comes back through the events.
// Redirections are followed only within the origin of the request's address (scheme, host and
// port), and from "http:" to "https:" on the same host; any other ends the request before
// anything is sent to the new address.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;

    HttpRequestSettings settings;
    HttpTransportEvents events;

    // Begins a request with the current settings and returns at once.
    virtual void StartRequest() = 0;
    // Abandons the request in flight, if any: it delivers no further event. Afterwards the
    // transport is idle, so a StartRequest right after it starts a new request.
    virtual void AbortRequest() = 0;
    // True from StartRequest until the last event of the request has been handled.
    virtual bool isBusy() const = 0;
};
