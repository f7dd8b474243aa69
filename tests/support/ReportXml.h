#pragma once

#include <QByteArray>
#include <QList>

// A response document of the service for the tests to hand to the program, put together in
// order: the XML declaration, the header's fields, then the body's sites with their rows.
// Names and values go in as they stand in the document: a site's name as the service encodes
// it, entities, bytes of the declared encoding.
//
//   ReportXml().field("action", "summary").field("eid", "0").site("www.example.com")
//       .row({"Today", "54", "21", "6", "27"}).bytes()
class ReportXml {
public:
    // The declaration's encoding; without it the declaration names none (UTF-8).
    ReportXml &encoding(const QByteArray &name);
    // A field of the header, after those given before.
    ReportXml &field(const QByteArray &name, const QByteArray &value);
    // A site of the body, after those given before; the rows given next are its own.
    ReportXml &site(const QByteArray &name);
    // A row of the last site: the values as <val0>, <val1> ...
    ReportXml &row(const QList<QByteArray> &values);
    // A row of the last site whose content is given as it stands: fields out of order, missing,
    // repeated or among other elements.
    ReportXml &rowXml(const QByteArray &content);
    // XML that follows the header and the sites as it stands, for a body of a shape the calls
    // above do not make.
    ReportXml &rawXml(const QByteArray &xml);

    // The document: a <header> when it has fields, a <body> when it has sites.
    QByteArray bytes() const;

private:
    QByteArray m_encoding;
    QByteArray m_header;
    QList<QByteArray> m_sites;
    QByteArray m_raw;
};
