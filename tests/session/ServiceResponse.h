#pragma once

#include <QByteArray>

// A response document of the service with the given header fields (a null array leaves a
// field out) and body after the header.
inline QByteArray serviceResponse(const QByteArray &action, const QByteArray &eid,
                                  const QByteArray &sessionId, const QByteArray &sites = "0",
                                  const QByteArray &msg = {}, const QByteArray &body = {}) {
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<response>\n <header>\n";
    auto field = [&xml](const char *name, const QByteArray &value) {
        if (!value.isNull())
            xml += "  <" + QByteArray(name) + ">" + value + "</" + QByteArray(name) + ">\n";
    };
    field("action", action);
    field("eid", eid);
    field("msg", msg);
    field("sessionid", sessionId);
    field("sites", sites);
    xml += " </header>\n" + body + "</response>\n";
    return xml;
}
