#include "service/TCommunicatorForm.h"

#include "core/CodePageText.h"
#include "core/Dialogs.h"
#include "service/CommunicatorOwner.h"

#include "BuildConfig.h"

#include <QTimer>
#include <memory>

namespace {

// Lines of the program's own messages break with a line feed followed by a carriage return.
constexpr char ParagraphBreak[] = "\n\r\n\r";

// '&' separates fields, '%' starts an escape and '+' would be decoded as a space, so none of them
// can stand for itself in a value.
bool mustEscape(unsigned char byte) {
    if (byte < 0x20 || byte >= 0x80)
        return true;
    switch (byte) {
    case ' ':
    case '#':
    case '%':
    case '&':
    case '*':
    case '+':
    case '<':
    case '>':
        return true;
    default:
        return false;
    }
}

} // namespace

TCommunicatorForm::TCommunicatorForm(HttpTransport &http, Dialogs &dialogs,
                                     CommunicatorOwner &owner)
    : HTTP(http)
    , m_dialogs(dialogs)
    , m_owner(owner) {
    FormCreate();
}

void TCommunicatorForm::FormCreate() {
    SetSession({});
    m_lastAction.clear();
    UserAction = 0;
    BaseURL = builtInBaseUrl();
    ViewerURL = BaseURL + QLatin1String(ViewerPath);

    HTTP.settings.url = ViewerURL;
    HTTP.settings.agent = Agent;
    HTTP.settings.acceptTypes = AcceptTypes;
    HTTP.settings.postData.clear();
    HTTP.settings.transferBufferSize = 4096;
    // Thirty seconds for the connection to be made.
    HTTP.settings.connectTimeoutMs = 30000;

    HTTP.events.OnDone = [this](const QByteArray &contentType, qint64 fileSize,
                                const QByteArray &stream) {
        HTTPDone(contentType, fileSize, stream);
    };
    HTTP.events.OnProgress = [this](const QByteArray &, qint64, qint64) { HTTPProgress(); };
    HTTP.events.OnAnyError = [this] { HTTPAnyError(); };
    HTTP.events.OnHTTPError = [this](int errorCode, const QByteArray &stream) {
        HTTPHTTPError(errorCode, stream);
    };
    HTTP.events.OnHostUnreachable = [this] { HTTPHostUnreachable(); };
    // If the owner throws in either body handler, the transport ends the request through
    // HTTPAnyError, which tells the owner to drop what it read.
    HTTP.events.OnBodyStart = [this](const QByteArray &contentType) {
        return m_owner.HTTPBodyStart(contentType);
    };
    HTTP.events.OnBodyPiece = [this](QByteArrayView piece) { m_owner.HTTPBodyPiece(piece); };
}

// A variable set to an empty string counts as unset. One trailing slash is removed, not several.
QString TCommunicatorForm::builtInBaseUrl() {
    QString url = qEnvironmentVariable("VANTIRO_BASE_URL");
    if (url.isEmpty())
        url = QString::fromUtf8(BuildConfig::BaseUrl);
    if (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

QByteArray TCommunicatorForm::toServiceCodePage(const QString &text) {
    return CodePageText(BuildConfig::ServiceCodePage).toBytes(text);
}

// Takes bytes already in the service's code page, since each escape stands for one byte: 0xE9
// gives digits 14 and 9, so "%E9". The reserve covers the worst case, three characters per byte.
QByteArray TCommunicatorForm::EncodeFieldValue(const QByteArray &text) {
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(text.size() * 3);
    for (const char c : text) {
        // A plain char may be signed; bytes from 0x80 up would then give a negative index into
        // hexDigits.
        const auto byte = static_cast<unsigned char>(c);
        if (mustEscape(byte)) {
            out += '%';
            out += hexDigits[byte >> 4];
            out += hexDigits[byte & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

void TCommunicatorForm::SetSession(const QByteArray &id) {
    if (!id.isEmpty()) {
        m_sessionId = id;
        m_hasSession = true;
    } else {
        m_sessionId.clear();
        m_hasSession = false;
    }
}

void TCommunicatorForm::Login(const QString &accountName, const QString &password) {
    HTTP.AbortRequest();
    HTTP.settings.postData.clear();
    m_lastAction = "login";
    // The old id goes before the request starts, so GetReport stays idle until the new login
    // yields one.
    SetSession({});

    QByteArray body = "&vda=1&ac=";
    body += EncodeFieldValue(toServiceCodePage(accountName));
    body += "&pw=";
    body += EncodeFieldValue(toServiceCodePage(password));
    body += "&view=xml&action=login&slp=";
    body += QByteArray::number(UserAction);
    HTTP.settings.postData = body;

    HTTP.StartRequest();
}

void TCommunicatorForm::GetReport(const QByteArray &reportName) {
    // Checked before the abort, so a call without a session leaves a running request alone.
    if (!m_hasSession)
        return;
    m_lastAction = reportName;
    HTTP.AbortRequest();

    QByteArray body = "&vda=1&ac=";
    body += EncodeFieldValue(toServiceCodePage(m_owner.accountNameText()));
    body += "&pw=";
    body += EncodeFieldValue(toServiceCodePage(m_owner.passwordText()));
    body += "&vtSession=";
    body += m_sessionId;
    body += "&slp=";
    body += QByteArray::number(UserAction);
    body += "&action=summary";
    HTTP.settings.postData = body;

    HTTP.StartRequest();
}

void TCommunicatorForm::Logout() {
    HTTP.AbortRequest();
    HTTP.settings.postData.clear();
    m_lastAction = "logout";
    // Without a session there is nothing to end at the service, but the request in flight has
    // already been aborted.
    if (m_sessionId.isEmpty())
        return;

    QByteArray body = "&vda=1&action=logout&vtSession=";
    body += m_sessionId;
    body += "&slp=";
    body += QByteArray::number(UserAction);
    HTTP.settings.postData = body;

    HTTP.StartRequest();
}

// NetworkHttpTransport reports no event for an abort, so the owner is told here to drop a partly
// read body.
void TCommunicatorForm::HangUp() {
    HTTP.AbortRequest();
    m_owner.HTTPBodyDropped();
}

void TCommunicatorForm::HTTPDone(const QByteArray &contentType, qint64 fileSize,
                                 const QByteArray &stream) {
    // An exception from here goes back to the transport, which reports a failed request.
    m_owner.HTTPDone(contentType, fileSize, stream);
}

void TCommunicatorForm::HTTPProgress() {
    m_owner.HTTPProgress();
}

void TCommunicatorForm::HTTPAnyError() {
    m_owner.HTTPBodyDropped();
    if (m_owner.takesFailure({CommunicatorOwner::Failure::Kind::Failed}))
        return;
    m_owner.DoLogout();
    m_owner.FailedToConnect();
}

void TCommunicatorForm::HTTPHostUnreachable() {
    if (m_owner.takesFailure({CommunicatorOwner::Failure::Kind::Unreachable}))
        return;
    m_owner.DoLogout();
    const QString text = tr("Error id: 0x002.") + QLatin1String(ParagraphBreak) +
                         tr("Please make sure you are connected to the Internet and try again.") +
                         QLatin1String(ParagraphBreak) +
                         tr("Contact tech support at %1 if the problem persists.")
                             .arg(QString::fromUtf8(BuildConfig::SupportUrl));
    m_dialogs.warning(text);
}

void TCommunicatorForm::HTTPHTTPError(int errorCode, const QByteArray &stream) {
    if (m_owner.takesFailure({CommunicatorOwner::Failure::Kind::HttpStatus, errorCode}))
        return;
    // The error body is not looked at; the status goes into the text in decimal after "0x".
    const QString text = tr("Error Id: 0x%1.").arg(errorCode) + QLatin1String(ParagraphBreak) +
                         tr("Please visit %1 and submit a trouble ticket.")
                             .arg(QString::fromUtf8(BuildConfig::SupportUrl));
    m_owner.DoLogout();
    m_dialogs.warning(text);
}

// Returns false when idle, and done is then never called. Otherwise done runs once, at the
// request's end or after waitMs, whichever comes first.
bool TCommunicatorForm::letLastRequestGoOut(std::function<void()> done, int waitMs) {
    if (!HTTP.isBusy())
        return false;
    // The copies of finish share one flag, set before done runs, so a late or nested event cannot
    // call it again.
    auto finish = [called = std::make_shared<bool>(false), done = std::move(done)] {
        if (!std::exchange(*called, true))
            done();
    };
    // Replacing all the events cuts the owner off from this response. OnAnyError is enough for
    // failures, as the transport calls it for each kind.
    HTTP.events = HttpTransportEvents{};
    HTTP.events.OnDone = [finish](const QByteArray &, qint64, const QByteArray &) { finish(); };
    HTTP.events.OnAnyError = finish;
    // The timer is not tied to this form, so whatever done refers to must still exist when it
    // fires.
    QTimer::singleShot(waitMs, finish);
    return true;
}
