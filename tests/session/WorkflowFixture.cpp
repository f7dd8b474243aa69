/*
 * Builds a session workflow on either a recording or a real transport and turns its signals into
 * plain fields that tests compare. create() has to come before logIn() and workflow(), since both
 * use the workflow it makes.
 */
#include "WorkflowFixture.h"

#include "ServiceResponse.h"
#include "SessionSteps.h"
#include "response/XmlDocumentError.h"

#include <QFile>
#include <QTest>

// The count is recorded before it is raised, so a first report with an alert logs "loadReport 0
// alert" and leaves 1. A refused report is logged too, but throws before the count changes.
void RecordingSessionView::loadReport(XmlDocument &, int &reportCount, bool alert) {
    calls << QStringLiteral("loadReport %1%2").arg(reportCount).arg(alert ? " alert" : "");
    if (refuseReports)
        throw XmlDocumentError(QStringLiteral("refused"));
    ++reportCount;
}

WorkflowFixture::WorkflowFixture(Transport transport)
    : m_transport(transport) {
    settings.setIniFile(folder.filePath(QStringLiteral("vantiro.ini")));
    // The program takes its service address from this variable, as in the demo.
    if (transport == Transport::Wire)
        m_baseUrl.emplace("VANTIRO_BASE_URL", server.url("").toString().toUtf8());
}

WorkflowFixture::~WorkflowFixture() {
    m_workflow.reset(); // before the transport it is bound to
}

SessionWorkflow &WorkflowFixture::create() {
    // The cast gives both branches the common base type, which the conditional needs to yield a
    // reference.
    HttpTransport &transport =
        m_transport == Transport::Wire ? static_cast<HttpTransport &>(network) : http;
    // jitter is read at each call, so a test can change it after create().
    m_workflow = std::make_unique<SessionWorkflow>(SessionWorkflow::Parts{
        dialogs, transport, settings, view, &networkStatus, [this] { return jitter; }});
    QObject::connect(m_workflow.get(), &SessionWorkflow::stateChanged,
                     [this](SessionState state) { states << sessionStateName(state); });
    QObject::connect(m_workflow.get(), &SessionWorkflow::activityChanged,
                     [this](const QString &text) { activity << text; });
    QObject::connect(m_workflow.get(), &SessionWorkflow::progressShown,
                     [this](const QString &text) {
                         progressShown = true;
                         progressText = text;
                         progressPosition = 0;
                     });
    QObject::connect(m_workflow.get(), &SessionWorkflow::progressMoved,
                     [this](int position) { progressPosition = position; });
    QObject::connect(m_workflow.get(), &SessionWorkflow::progressHidden,
                     [this] { progressShown = false; });
    QObject::connect(m_workflow.get(), &SessionWorkflow::quitRequested, [this] { ++quitRequests; });
    // Runs after the connections are made, so signals raised during start-up are recorded as well.
    m_workflow->FormCreate();
    return *m_workflow;
}

void WorkflowFixture::respond(const QByteArray &body, const QByteArray &contentType) {
    deliverResponse(http, body, contentType);
}

// Looks at the recording transport alone; over the wire, requests are found in the server's list.
QByteArray WorkflowFixture::lastBody() const {
    return http.requests.isEmpty() ? QByteArray() : http.requests.last().postData;
}

QByteArray WorkflowFixture::iniText() const {
    QFile file(folder.filePath(QStringLiteral("vantiro.ini")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The order differs by transport: the server needs its answer queued before Login() sends the
// request, while the recording transport needs the request to exist before respond() can complete
// it.
bool WorkflowFixture::logIn(const QByteArray &sessionId) {
    const QByteArray answer = serviceResponse("login", "0", sessionId);
    if (m_transport == Transport::Wire) {
        // The local variable hides the member function of the same name, hence this->.
        this->answer(answer);
        m_workflow->Login();
        if (!waitFor([this] { return m_workflow->state() == SessionState::LoggedIn; }))
            return false;
    } else {
        m_workflow->Login();
        respond(answer);
    }
    // Otherwise the follow-up report could go out by itself and upset the request counts.
    m_workflow->LoginTimer().stop();
    return m_workflow->state() == SessionState::LoggedIn;
}
