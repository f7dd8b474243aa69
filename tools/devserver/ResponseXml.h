#pragma once

#include "ReportGenerator.h"

#include <string>
#include <string_view>
#include <vector>

// The XML documents the service answers with: a "response" element holding a "header" (action,
// eid, msg, sessionid, sites) and, for a report, a "body" with one "site" per site. Written
// without any white space between elements, declared as windows-1252.
class ResponseXml {
public:
    struct Header {
        std::string action;
        std::string eid = "0";
        std::string msg;
        std::string sessionId;
        std::string sites = "0";
    };

    static std::string headerOnly(const Header &header);
    // `header.sites` is set to the number of sites.
    static std::string withReport(Header header, const std::vector<ReportSite> &sites);

    // Escapes the five XML special characters; other bytes stay as they are.
    static std::string escape(std::string_view text);

private:
    static void appendHeader(std::string &out, const Header &header);
    static void appendElement(std::string &out, std::string_view name, std::string_view text);
};
