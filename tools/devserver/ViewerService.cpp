/*
 * Answers login, summary and logout forms with XML documents. post() parses the body, picks the
 * handler by the "action" field and turns a FormBodyError thrown along the way into an error
 * document, so handlers simply throw on bad fields. Login opens a session in the shared
 * SessionTable; summary and logout need the identifier it returned. describe() parses a body
 * separately to get the fields for the log.
 */
#include "ViewerService.h"

#include "FormBody.h"
#include "ResponseXml.h"
#include "Windows1252.h"

namespace {

// A text from the request as it may appear in a response or the log: printable ASCII only.
std::string printable(std::string_view text) {
    std::string out;
    for (const char c : text.substr(0, 40))
        out += (c >= 0x20 && c < 0x7F) ? c : '?';
    return out;
}

std::string failure(std::string action, std::string_view eid, std::string msg) {
    ResponseXml::Header header;
    header.action = std::move(action);
    header.eid = eid;
    header.msg = std::move(msg);
    return ResponseXml::headerOnly(header);
}

void checkCommonFields(const FormBody &form) {
    if (form.required("vda") != "1")
        throw FormBodyError("Malformed request: field \"vda\" must be 1.");
    const std::string &slp = form.required("slp");
    if (slp != "0" && slp != "1")
        throw FormBodyError("Malformed request: field \"slp\" must be 0 or 1.");
}

// Expects a status other than Valid; anything but Expired is reported as an unknown session.
std::string sessionFailure(const std::string &action, SessionTable::Status status) {
    if (status == SessionTable::Status::Expired)
        return failure(action, ViewerService::eidSessionExpired,
                       "Your session has expired. Please log in again.");
    return failure(action, ViewerService::eidSessionUnknown,
                   "Your session is not valid. Please log in again.");
}

} // namespace

// Keeps references only, so all three objects must outlive the service.
ViewerService::ViewerService(const Accounts &accounts, SessionTable &sessions,
                             const ReportGenerator &reports)
    : m_accounts(accounts)
    , m_sessions(sessions)
    , m_reports(reports) {}

std::string ViewerService::post(std::string_view body) const {
    // Declared outside the try so that the catch can still echo the action; it stays empty if
    // parsing failed before it was read.
    std::string action;
    try {
        const FormBody form = FormBody::parse(body);
        action = printable(form.required("action"));
        // The raw value is compared, not the printable copy, which may be shortened or altered.
        const std::string &value = form.required("action");
        if (value == "login")
            return login(form);
        if (value == "summary")
            return summary(form);
        if (value == "logout")
            return logout(form);
        return failure(action, eidUnknownAction, "Unknown action \"" + action + "\".");
    } catch (const FormBodyError &e) {
        return failure(action, eidMalformed, e.what());
    }
}

std::string ViewerService::wrongMethod() const {
    return failure({}, eidWrongMethod, "The viewer answers POST requests only.");
}

std::string ViewerService::login(const FormBody &form) const {
    checkCommonFields(form);
    if (form.required("view") != "xml")
        throw FormBodyError("Malformed request: field \"view\" must be xml.");
    const Account *account = m_accounts.authenticate(form.required("ac"), form.required("pw"));
    if (!account)
        return failure("login", eidLoginFailed, "Invalid account name or password.");
    ResponseXml::Header header;
    header.action = "login";
    header.sessionId = m_sessions.open(account->name);
    return ResponseXml::headerOnly(header);
}

std::string ViewerService::summary(const FormBody &form) const {
    checkCommonFields(form);
    // Account name and password ride along with every report; the session decides.
    form.required("ac");
    form.required("pw");
    const std::string &id = form.required("vtSession");
    const SessionTable::Use use = m_sessions.useForReport(id);
    if (use.status != SessionTable::Status::Valid)
        return sessionFailure("summary", use.status);
    // The account comes from the session, not from the "ac" field, so a different name in the
    // request does not change whose report is sent.
    const Account *account = m_accounts.find(use.account);
    if (!account)
        return sessionFailure("summary", SessionTable::Status::Unknown);
    ResponseXml::Header header;
    header.action = "summary";
    header.sessionId = id;
    return ResponseXml::withReport(header, m_reports.report(*account, use.earlierReports));
}

std::string ViewerService::logout(const FormBody &form) const {
    checkCommonFields(form);
    // The entry is gone after this call even if it had expired, so a second logout with the same
    // identifier gets the unknown-session answer.
    const SessionTable::Status status = m_sessions.close(form.required("vtSession"));
    if (status != SessionTable::Status::Valid)
        return sessionFailure("logout", status);
    ResponseXml::Header header;
    header.action = "logout";
    return ResponseXml::headerOnly(header);
}

// A malformed body is not an error here: the fields keep "-" and an empty account.
ViewerService::LogFields ViewerService::describe(std::string_view body) {
    LogFields fields{"-", {}};
    try {
        const FormBody form = FormBody::parse(body);
        if (const auto action = form.value("action"))
            fields.action = printable(*action);
        if (const auto account = form.value("ac")) {
            // Cut at 64 bytes before conversion, while each character is one byte, so no UTF-8
            // sequence is split. Quotes are replaced because RequestLog::format() puts the name
            // between quotes unescaped. The cast keeps UTF-8 bytes from 0x80 up, which would be
            // negative where char is signed and count as below 0x20.
            for (const char c : Windows1252::toUtf8(account->substr(0, 64)))
                fields.account +=
                    (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '"') ? '?' : c;
        }
    } catch (const FormBodyError &) {
    }
    return fields;
}
