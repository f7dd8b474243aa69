/*
 * Notes each call from the service client by name and keeps the last HTTPDone arguments; a test
 * can make HTTPDone throw or run its own code inside FailedToConnect.
 */
#include "RecordingCommunicatorOwner.h"

#include <stdexcept>

void RecordingCommunicatorOwner::HTTPDone(const QByteArray &contentType, qint64 fileSize,
                                          const QByteArray &stream) {
    calls << QStringLiteral("HTTPDone");
    doneContentType = contentType;
    doneFileSize = fileSize;
    doneStream = stream;
    // Thrown last, so that the call and its arguments are recorded even then.
    if (!doneThrows.isEmpty())
        throw std::runtime_error(doneThrows.toStdString());
}

void RecordingCommunicatorOwner::HTTPProgress() {
    calls << QStringLiteral("HTTPProgress");
}

void RecordingCommunicatorOwner::DoLogout() {
    calls << QStringLiteral("DoLogout");
}

void RecordingCommunicatorOwner::FailedToConnect() {
    calls << QStringLiteral("FailedToConnect");
    if (onFailedToConnect)
        onFailedToConnect();
}
