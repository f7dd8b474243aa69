#pragma once

#include "ReportXml.h"

// A response document of the service with the given header fields (a null array leaves a
// field out) and the body after the header as it stands.
inline QByteArray serviceResponse(const QByteArray &action, const QByteArray &eid,
                                  const QByteArray &sessionId, const QByteArray &sites = "0",
                                  const QByteArray &msg = {}, const QByteArray &body = {}) {
    ReportXml xml;
    xml.encoding("windows-1252");
    const std::pair<const char *, const QByteArray &> fields[] = {
        {"action", action}, {"eid", eid}, {"msg", msg}, {"sessionid", sessionId}, {"sites", sites}};
    for (const auto &[name, value] : fields)
        if (!value.isNull())
            xml.field(name, value);
    return xml.rawXml(body).bytes();
}

// A report body of one site, "My Site!" as the service encodes it, with one row.
inline const QByteArray OneSiteReport = "<body><site><name>My+Site%21</name>"
                                        "<row><val0>Today</val0><val1>1</val1><val2>2</val2>"
                                        "<val3>3</val3><val4>4</val4></row></site></body>";

// A summary response of session S1 with the given "sites" field and body.
inline QByteArray summaryResponse(const QByteArray &sites, const QByteArray &body = OneSiteReport) {
    return serviceResponse("summary", "0", "S1", sites, {}, body);
}

// A report body of count sites, one row each, named Site1, Site2 ...; the last site's name is
// lastName as it stands in the document.
inline QByteArray manySites(int count, const QByteArray &lastName) {
    QByteArray body = "<body>";
    for (int i = 1; i <= count; ++i) {
        body += "<site><name>" + (i == count ? lastName : "Site" + QByteArray::number(i)) +
                "</name><row><val0>Today</val0><val1>1</val1><val2>2</val2><val3>3</val3>"
                "<val4>4</val4></row></site>";
    }
    return body + "</body>";
}
