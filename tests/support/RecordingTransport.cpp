/*
 * Tracks being busy from the calls alone: a start sets it and only an abort clears it.
 */
#include "RecordingTransport.h"

void RecordingTransport::StartRequest() {
    requests << settings;
    calls << QStringLiteral("start");
    m_busy = true;
}

void RecordingTransport::AbortRequest() {
    ++abortCount;
    calls << QStringLiteral("abort");
    m_busy = false;
}
