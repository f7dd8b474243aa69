#pragma once

#include "service/CommunicatorOwner.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// Stands in for the main window behind the service client: records what the client calls,
// in order, and holds the texts of the two account fields.
class RecordingCommunicatorOwner : public CommunicatorOwner {
public:
    void HTTPDone(const QByteArray &contentType, qint64 fileSize,
                  const QByteArray &stream) override;
    void HTTPProgress() override;
    void DoLogout() override;
    void FailedToConnect() override;
    QString accountNameText() const override { return accountName; }
    QString passwordText() const override { return password; }

    QString accountName;
    QString password;

    // "HTTPDone", "HTTPProgress", "DoLogout", "FailedToConnect", in call order.
    QStringList calls;
    // The arguments of the last HTTPDone.
    QByteArray doneContentType;
    qint64 doneFileSize = -1;
    QByteArray doneStream;

    // When set, HTTPDone throws a std::runtime_error with this text (a body it cannot load).
    QString doneThrows;
    // Runs inside FailedToConnect, as if its message box were open.
    std::function<void()> onFailedToConnect;
};
