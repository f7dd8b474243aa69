#pragma once

#include <QString>

// Where the session stands. The session workflow holds it; the window shows it (tool buttons,
// status panel 0, the tray's picture and tool tip) from it in one place. The transitions are
// listed in docs/ARCHITECTURE.md ("The session's state").
enum class SessionState {
    // No session and nothing tried yet in this run: "Not Connected".
    NotConnected,
    // A login request is out: the user's, the start's, or the quiet one after an ended session.
    LoggingIn,
    // A session is held and nothing is out.
    LoggedIn,
    // A summary report request is out (with or without a session: without one nothing is sent
    // and the watchdog gives up).
    LoadingReport,
    // The logout request is out.
    LoggingOut,
    // The auto-login at start or an automatic refresh waits for the network to come back.
    WaitingForNetwork,
    // An automatic request failed: no box, the session and the report stay, and the request
    // goes out again by itself (failureText() says why and when).
    Retrying,
    // No session: after a logout, or reset after a failure (DoLogout).
    LoggedOff,
    // No session: the last request failed (a transport failure, the watchdog, a service error);
    // failureText() says why.
    Failed,
    // The program ends (Exit, a termination signal, the update's hand-over): nothing new
    // starts.
    Ending,
};

// The state's name, for the log and the tests.
inline QString sessionStateName(SessionState state) {
    switch (state) {
    case SessionState::NotConnected:
        return QStringLiteral("NotConnected");
    case SessionState::LoggingIn:
        return QStringLiteral("LoggingIn");
    case SessionState::LoggedIn:
        return QStringLiteral("LoggedIn");
    case SessionState::LoadingReport:
        return QStringLiteral("LoadingReport");
    case SessionState::LoggingOut:
        return QStringLiteral("LoggingOut");
    case SessionState::WaitingForNetwork:
        return QStringLiteral("WaitingForNetwork");
    case SessionState::Retrying:
        return QStringLiteral("Retrying");
    case SessionState::LoggedOff:
        return QStringLiteral("LoggedOff");
    case SessionState::Failed:
        return QStringLiteral("Failed");
    case SessionState::Ending:
        return QStringLiteral("Ending");
    }
    return QString();
}
