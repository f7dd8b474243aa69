#pragma once

#include "MainFormFixture.h"
#include "ScopedVariable.h"
#include "ScriptedService.h"
#include "service/NetworkHttpTransport.h"

// A main window on the real HTTP transport, talking to a scripted loopback service.
class WireFixture : public MainFormFixture, public ScriptedService {
public:
    WireFixture();
    ~WireFixture();

    // Logs in as demo/pw through the wire and waits for "Logged In".
    bool logInOverWire(const QByteArray &sessionId = "S1");

    NetworkHttpTransport network;

private:
    ScopedVariable m_baseUrl;
};
