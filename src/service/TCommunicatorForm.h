#pragma once

#include "core/HttpTransport.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <functional>

class CommunicatorOwner;
class Dialogs;

// The service client: the service's addresses, the session state, the three request bodies,
// and the handlers of the transport's events. A "form" by the original design's name only (it
// was an invisible form there); nothing of it is shown.
class TCommunicatorForm {
    Q_DECLARE_TR_FUNCTIONS(TCommunicatorForm)

public:
    static constexpr const char *Agent = "Mozilla/4.0 (compatable; MSIE 6.0; Windows NT 5.1)";
    static constexpr const char *AcceptTypes = "text/html,text/xml,text/plain, */*";
    static constexpr const char *ViewerPath = "/desktop/viewerv0.php";

    TCommunicatorForm(HttpTransport &http, Dialogs &dialogs, CommunicatorOwner &owner);

    // The build's base address, or the environment variable VANTIRO_BASE_URL when set.
    static QString builtInBaseUrl();
    // Bytes of text in the service's code page; characters it lacks become "?".
    static QByteArray toServiceCodePage(const QString &text);
    static QByteArray EncodeFieldValue(const QByteArray &text);

    void SetSession(const QByteArray &id);
    void Login(const QString &accountName, const QString &password);
    void GetReport(const QByteArray &reportName);
    void Logout();
    // The window gave up waiting: the request in flight is abandoned and its connection closed,
    // nothing of it is handled afterwards, and what was read of its body goes.
    void HangUp();
    // At the program's end: when a request (the logout) is still going out, lets it finish
    // without handling its answer, calls done once it has finished, failed or waitMs have
    // passed, and returns true. Returns false at once when nothing is going out.
    bool letLastRequestGoOut(std::function<void()> done, int waitMs = LastRequestWaitMs);
    static constexpr int LastRequestWaitMs = 3000;

    // Transport event handlers.
    void HTTPDone(const QByteArray &contentType, qint64 fileSize, const QByteArray &stream);
    void HTTPProgress();
    void HTTPAnyError();
    void HTTPHTTPError(int errorCode, const QByteArray &stream);
    void HTTPHostUnreachable();

    // Empty when no session is held; changes only through SetSession, with HasSession.
    const QByteArray &SessionID() const { return m_sessionId; }
    bool HasSession() const { return m_hasSession; }
    // "login", "logout" or the report name of the request sent last.
    const QByteArray &LastAction() const { return m_lastAction; }

    HttpTransport &HTTP;
    int UserAction = 0; // 1 when the next request is the user's own; sent as "slp"
    QString BaseURL;
    QString ViewerURL;

private:
    void FormCreate();

    QByteArray m_sessionId;
    bool m_hasSession = false;
    QByteArray m_lastAction;

    Dialogs &m_dialogs;
    CommunicatorOwner &m_owner;
};
