#pragma once

#include "core/HttpTransport.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

// HttpTransport over QNetworkAccessManager, on the GUI thread: HTTP/1.1 only, the system's
// proxy configuration, redirects followed within the request's origin (and to "https:" on the
// same host) and refused otherwise, at most 20 of them, bodies cut off at the settings' limit,
// nothing answered from a local cache, no cache directive but the caller's own, bodies asked for
// uncompressed ("Accept-Encoding: identity") so that their declared length can be checked; a body
// the server compresses all the same is handed over as it arrived. The events of one request are
// delivered one after the other from one place; a handler that runs a modal loop holds the next
// event of its request until it returns, and a handler may abandon or replace the request at any
// point.
class NetworkHttpTransport : public QObject, public HttpTransport {
    Q_OBJECT

public:
    explicit NetworkHttpTransport(QObject *parent = nullptr);
    ~NetworkHttpTransport() override;

    void StartRequest() override;
    void AbortRequest() override;
    bool isBusy() const override { return m_busy; }

    // What has arrived is read in slices of about this long, at least a piece each, with the
    // event loop's turn between them: a large body that arrives faster than its handler reads
    // it then does not hold the window for the whole of it.
    void setReadingSlice(std::chrono::nanoseconds slice) { m_readingSlice = slice; }

private:
    // Failed: OnAnyError alone (a body shorter than its declared length, a Content-Length that
    // cannot be read, a progress handler that threw).
    enum class Outcome { Success, HttpError, NoStatus, Failed };
    enum class Handled { Continue, Threw, Gone };
    // How reading what has arrived ended: all of it read, a slice's time used up, or the
    // request abandoned, replaced or failed meanwhile.
    enum class Reading { AllRead, Paused, Gone };

    // Bounds how far Qt reads the body ahead of this transport.
    void boundReadAhead();
    void onRequestSent();
    void onMetaDataChanged();
    void onRedirected(const QUrl &target);
    void onReadyRead();
    void continueReading();
    void onFinished();
    void onConnectTimeout();

    // Reads what has arrived in pieces of at most the buffer size, each followed by
    // OnProgress, for one slice of time at most.
    Reading readPieces();
    // Reads one piece, onto the body or into the piece handed to OnBodyPiece.
    qint64 readPiece(qint64 wanted);
    // Asks OnBodyStart, once per response, whether its handler takes the body piece by piece.
    Handled decideBodyTaker();
    // Ends the request as a failed one: a handler threw, the body ran past its limit, a
    // redirection left the origin.
    void failRequest();
    // Whether the response's head lets its body be read: a readable Content-Length, if any,
    // within the limit.
    bool headIsAcceptable() const;
    // Whether the body, with `more` bytes to come (or declared), stays within the limit.
    bool withinBodyLimit(qint64 more) const;
    void finishRequest();
    void deliver(Outcome outcome, int status, const QByteArray &contentType, qint64 length,
                 const QByteArray &body);
    // Runs one handler. Continue when it returned and the request is still the current one;
    // Threw when it threw (its text is logged, never shown); Gone when the request was
    // abandoned or replaced, or the transport destroyed, while it ran.
    template <typename Handler> Handled invoke(const Handler &handler);
    void abandonReply();
    QNetworkAccessManager &manager();

    // Made for the first request: the program starts without it.
    std::unique_ptr<QNetworkAccessManager> m_manager;
    QTimer m_connectTimer;
    QTimer m_nextSlice; // reads on after a slice, once the window has had its turn
    QNetworkReply *m_reply = nullptr;
    quint64 m_request = 0; // changes with every StartRequest and AbortRequest
    bool m_busy = false;
    bool m_inHandler = false;     // a handler of the current request is running
    bool m_finishPending = false; // the reply finished while a handler ran or before all was read
    qint64 m_pieceSize = 4096;
    std::chrono::nanoseconds m_readingSlice = std::chrono::milliseconds(8);

    QUrl m_origin;          // the address the request is at now (redirections followed)
    int m_redirections = 0; // followed for the current request
    QByteArray m_body;      // what has arrived of the current response, unless handed on
    QByteArray m_piece;     // the piece handed to OnBodyPiece
    qint64 m_received = 0;  // bytes of the body received
    enum class BodyTaker { Undecided, Transport, Handler };
    BodyTaker m_bodyTaker = BodyTaker::Undecided;
};
