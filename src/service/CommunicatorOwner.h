#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// What the service client needs of the main window that owns it.
class CommunicatorOwner {
public:
    virtual ~CommunicatorOwner() = default;

    // A completed response; may throw (the transport turns that into a failed request).
    virtual void HTTPDone(const QByteArray &contentType, qint64 fileSize,
                          const QByteArray &stream) = 0;
    // The first piece of a successful response's body has come: true when the owner reads the
    // body piece by piece through HTTPBodyPiece, and HTTPDone then gets an empty stream. An
    // owner that does not takes the body whole in HTTPDone.
    virtual bool HTTPBodyStart(const QByteArray &contentType) { return false; }
    virtual void HTTPBodyPiece(QByteArrayView piece) {}
    // The request whose body was being read piece by piece failed: what was read goes.
    virtual void HTTPBodyDropped() {}
    virtual void HTTPProgress() = 0;
    // How a request failed, as the transport tells it: first Failed, then for some the more
    // precise Unreachable (no answer at all) or HttpStatus.
    struct Failure {
        enum class Kind { Failed, Unreachable, HttpStatus } kind;
        int status = 0; // for HttpStatus
    };
    // A request failed: true when the owner takes the failure itself, and the client then
    // neither resets the session nor shows a box; false for the usual course (DoLogout,
    // FailedToConnect and the failure's own box).
    virtual bool takesFailure(const Failure &failure) { return false; }
    virtual void DoLogout() = 0;
    virtual void FailedToConnect() = 0;
    // The texts of the account fields at this moment (the report request carries them).
    virtual QString accountNameText() const = 0;
    virtual QString passwordText() const = 0;
};
