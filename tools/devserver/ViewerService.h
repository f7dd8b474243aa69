#pragma once

#include "Accounts.h"
#include "ReportGenerator.h"
#include "SessionTable.h"

#include <string>
#include <string_view>

// The viewer address of the service: answers the login, report and logout bodies of the
// desktop client with the XML response documents. Every request that cannot be served gets a
// document whose "eid" is not "0" and whose "msg" says why.
class ViewerService {
public:
    // Error identifiers in "eid".
    static constexpr std::string_view eidMalformed = "1";
    static constexpr std::string_view eidLoginFailed = "2";
    static constexpr std::string_view eidSessionExpired = "3";
    static constexpr std::string_view eidSessionUnknown = "4";
    static constexpr std::string_view eidUnknownAction = "5";
    static constexpr std::string_view eidWrongMethod = "6";

    // What a request may show in the log: its action and account name, never more.
    struct LogFields {
        std::string action;  // printable ASCII, "-" when unknown
        std::string account; // UTF-8 without control characters, empty when none
    };

    ViewerService(const Accounts &accounts, SessionTable &sessions, const ReportGenerator &reports);

    // The response document to a POST body.
    std::string post(std::string_view body) const;
    // The response document to any other method.
    std::string wrongMethod() const;

    static LogFields describe(std::string_view body);

private:
    std::string login(const class FormBody &form) const;
    std::string summary(const class FormBody &form) const;
    std::string logout(const class FormBody &form) const;

    const Accounts &m_accounts;
    SessionTable &m_sessions;
    const ReportGenerator &m_reports;
};
