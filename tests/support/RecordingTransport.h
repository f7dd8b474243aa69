#pragma once

#include "core/HttpTransport.h"

#include <QList>
#include <QStringList>

// An HttpTransport that sends nothing: it records every StartRequest with the settings in
// force at that moment and every AbortRequest, in order. Tests fire the events themselves
// through `events`.
class RecordingTransport : public HttpTransport {
public:
    void StartRequest() override;
    void AbortRequest() override;
    bool isBusy() const override { return m_busy; }

    // The settings of every StartRequest, oldest first.
    QList<HttpRequestSettings> requests;
    int abortCount = 0;
    // "abort" and "start", in the order they were called.
    QStringList calls;

private:
    bool m_busy = false;
};
