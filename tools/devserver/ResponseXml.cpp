/*
 * Builds XML response documents by appending to one string. headerOnly() and withReport() both
 * start with the declaration and share appendHeader(); the text of each leaf element goes through
 * appendElement(), which escapes it. Bytes are not converted here, so callers must supply text
 * already in the declared code page.
 */
#include "ResponseXml.h"

#include "PercentEncoding.h"

namespace {

constexpr std::string_view declaration = R"(<?xml version="1.0" encoding="windows-1252"?>)";

} // namespace

std::string ResponseXml::escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Only the text is escaped; the name goes into both tags as it is, so it must be a valid element
// name, as the literals passed here are.
void ResponseXml::appendElement(std::string &out, std::string_view name, std::string_view text) {
    out += '<';
    out += name;
    out += '>';
    out += escape(text);
    out += "</";
    out += name;
    out += '>';
}

void ResponseXml::appendHeader(std::string &out, const Header &header) {
    out += "<header>";
    appendElement(out, "action", header.action);
    appendElement(out, "eid", header.eid);
    appendElement(out, "msg", header.msg);
    appendElement(out, "sessionid", header.sessionId);
    appendElement(out, "sites", header.sites);
    out += "</header>";
}

std::string ResponseXml::headerOnly(const Header &header) {
    std::string out(declaration);
    out += "<response>";
    appendHeader(out, header);
    out += "</response>";
    return out;
}

// The header is taken by value so that its site count can be overwritten without touching the
// caller's copy: three sites give "3", an empty list gives "0" and an empty body.
std::string ResponseXml::withReport(Header header, const std::vector<ReportSite> &sites) {
    header.sites = std::to_string(sites.size());
    std::string out(declaration);
    // A size guess that saves regrowth, not a limit: 2 sites reserve 256 + 2 * 512 = 1280 bytes.
    out.reserve(256 + sites.size() * 512);
    out += "<response>";
    appendHeader(out, header);
    out += "<body>";
    for (const ReportSite &site : sites) {
        out += "<site>";
        appendElement(out, "name", PercentEncoding::encodeSiteName(site.name));
        for (const ReportRow &row : site.rows) {
            out += "<row>";
            appendElement(out, "val0", row.label);
            appendElement(out, "val1", std::to_string(row.pageViews));
            appendElement(out, "val2", std::to_string(row.uniqueVisitors));
            appendElement(out, "val3", std::to_string(row.returnVisitors));
            appendElement(out, "val4", std::to_string(row.totalVisitors));
            out += "</row>";
        }
        out += "</site>";
    }
    out += "</body></response>";
    return out;
}
