#pragma once

#include "DialogsRecorder.h"
#include "LoopbackHttpServer.h"
#include "RecordingTransport.h"
#include "ScopedVariable.h"
#include "ScriptedNetworkStatus.h"
#include "ScriptedService.h"
#include "service/NetworkHttpTransport.h"
#include "session/SessionView.h"
#include "session/SessionWorkflow.h"
#include "settings/IniSettings.h"

#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>

// A window for the session workflow that records what it is asked to do.
class RecordingSessionView : public SessionView {
public:
    QString accountName() const override { return account; }
    QString password() const override { return passwordText; }
    bool hiddenInTray() const override { return inTray; }
    void sendToTray() override {
        calls << QStringLiteral("sendToTray");
        inTray = true;
    }
    void storeLayout() override { calls << QStringLiteral("storeLayout"); }
    void storeWindowPreferences() override { calls << QStringLiteral("storeWindowPreferences"); }
    void loadReport(XmlDocument &, int &reportCount, bool alert) override;
    void showReportPage() override { calls << QStringLiteral("showReportPage"); }
    void showSettingsPage(bool focusAccount) override {
        calls << (focusAccount ? QStringLiteral("showSettingsPage focus")
                               : QStringLiteral("showSettingsPage"));
    }
    void emptyReport() override { calls << QStringLiteral("emptyReport"); }
    void hideReport() override { calls << QStringLiteral("hideReport"); }

    QString account = QStringLiteral("demo");
    QString passwordText = QStringLiteral("pw");
    bool inTray = false;
    // Loading a report throws, as a report the loader cannot take does.
    bool refuseReports = false;
    QStringList calls;
};

// The session workflow alone, without a window: over the recording transport, or over the
// real transport against a scripted loopback service (wire()); a settings file in a fresh
// folder; the network's reach scripted.
class WorkflowFixture : public ScriptedService {
public:
    enum class Transport { Recording, Wire };

    explicit WorkflowFixture(Transport transport = Transport::Recording);
    ~WorkflowFixture();

    SessionWorkflow &create();
    SessionWorkflow &workflow() { return *m_workflow; }

    // Recording transport: hands a completed response over as the transport does (an error
    // raised while it is handled becomes a failed request).
    void respond(const QByteArray &body, const QByteArray &contentType = "text/xml");
    // The body of the request started last, or an empty array.
    QByteArray lastBody() const;
    // The settings file's text, empty when it does not exist.
    QByteArray iniText() const;
    // Logs in as demo/pw and returns once logged in, the follow-up timer stopped.
    bool logIn(const QByteArray &sessionId = "S1");

    // The states entered since create(), by name.
    QStringList states;
    // Status panel 1's texts since create().
    QStringList activity;
    // The progress window as the workflow has it: shown or not, its text and position.
    bool progressShown = false;
    QString progressText;
    int progressPosition = 0;
    int quitRequests = 0;
    // The factor of every retry's delay.
    double jitter = 1.0;

    QTemporaryDir folder;
    IniSettings settings;
    DialogsRecorder dialogs;
    RecordingTransport http;
    NetworkHttpTransport network;
    ScriptedNetworkStatus networkStatus;
    RecordingSessionView view;

private:
    Transport m_transport;
    std::optional<ScopedVariable> m_baseUrl;
    std::unique_ptr<SessionWorkflow> m_workflow;
};
