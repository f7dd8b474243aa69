/*
 * Collects finished XML fragments in separate buffers and joins them in bytes(), so the header
 * comes before the sites and raw XML last, whatever the order of the calls. Each setter returns
 * the object itself, for chaining.
 */
#include "ReportXml.h"

namespace {
QByteArray element(const QByteArray &name, const QByteArray &content) {
    return '<' + name + '>' + content + "</" + name + '>';
}
} // namespace

ReportXml &ReportXml::encoding(const QByteArray &name) {
    m_encoding = name;
    return *this;
}

ReportXml &ReportXml::field(const QByteArray &name, const QByteArray &value) {
    m_header += element(name, value);
    return *this;
}

ReportXml &ReportXml::site(const QByteArray &name) {
    m_sites.append(element("name", name));
    return *this;
}

// The values {"54", "21"} become val0 with 54 and val1 with 21; an empty list still adds an empty
// row.
ReportXml &ReportXml::row(const QList<QByteArray> &values) {
    QByteArray content;
    for (qsizetype i = 0; i < values.size(); ++i)
        content += element("val" + QByteArray::number(i), values[i]);
    return rowXml(content);
}

ReportXml &ReportXml::rowXml(const QByteArray &content) {
    Q_ASSERT(!m_sites.isEmpty());
    // The site's own tags are added in bytes(), so appending here keeps the row inside the last
    // site.
    m_sites.last() += element("row", content);
    return *this;
}

ReportXml &ReportXml::rawXml(const QByteArray &xml) {
    m_raw += xml;
    return *this;
}

QByteArray ReportXml::bytes() const {
    QByteArray xml = "<?xml version=\"1.0\"";
    if (!m_encoding.isEmpty())
        xml += " encoding=\"" + m_encoding + '"';
    xml += "?>\n<response>";
    if (!m_header.isEmpty())
        xml += element("header", m_header);
    if (!m_sites.isEmpty()) {
        QByteArray body;
        for (const QByteArray &site : m_sites)
            body += element("site", site);
        xml += element("body", body);
    }
    return xml + m_raw + "</response>\n";
}
