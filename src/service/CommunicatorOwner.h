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
    virtual void DoLogout() = 0;
    virtual void FailedToConnect() = 0;
    // The texts of the account fields at this moment (the report request carries them).
    virtual QString accountNameText() const = 0;
    virtual QString passwordText() const = 0;
};
