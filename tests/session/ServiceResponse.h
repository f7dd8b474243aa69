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
