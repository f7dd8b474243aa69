#include "report/XmlDocument.h"

#include "report/ReportLog.h"
#include "report/Utf8Transcoder.h"
#include "report/XmlDocumentError.h"
#include "report/XmlParser.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace {

struct ByteOrderMark {
    const char *bytes;
    qsizetype length;
    const char *encoding;
};

// Longest first: the UTF-32 LE mark begins with the UTF-16 LE one.
constexpr ByteOrderMark byteOrderMarks[] = {
    {"\x00\x00\xFE\xFF", 4, "UTF-32BE"}, {"\xFF\xFE\x00\x00", 4, "UTF-32LE"},
    {"\xEF\xBB\xBF", 3, "UTF-8"},        {"\xFE\xFF", 2, "UTF-16BE"},
    {"\xFF\xFE", 2, "UTF-16LE"},
};

// "<?xml" in the wider encodings, for documents without a byte order mark.
struct WidePrefix {
    const char *bytes;
    qsizetype length;
    const char *encoding;
};

constexpr WidePrefix widePrefixes[] = {
    {"\x00\x00\x00\x3C", 4, "UTF-32BE"},
    {"\x3C\x00\x00\x00", 4, "UTF-32LE"},
    {"\x00\x3C\x00\x3F", 4, "UTF-16BE"},
    {"\x3C\x00\x3F\x00", 4, "UTF-16LE"},
};

bool startsWith(const QByteArray &body, const char *bytes, qsizetype length) {
    return body.size() >= length &&
           QByteArrayView(body.constData(), length) == QByteArrayView(bytes, length);
}

// The encoding named in the XML declaration at the start of an ASCII-compatible body.
QByteArray declaredEncoding(const QByteArray &body) {
    if (!body.startsWith("<?xml"))
        return {};
    // A declaration is a few dozen bytes; do not scan a large body that lacks its end.
    const qsizetype end =
        QByteArrayView(body).first(qMin(body.size(), qsizetype(1024))).indexOf("?>");
    if (end < 0)
        return {};
    static const QRegularExpression encodingAttribute(
        QStringLiteral("\\sencoding\\s*=\\s*([\"'])([A-Za-z][A-Za-z0-9._-]*)\\1"));
    const QRegularExpressionMatch match =
        encodingAttribute.match(QString::fromLatin1(body.constData(), end));
    return match.hasMatch() ? match.captured(2).toLatin1() : QByteArray();
}

bool isUtf8Name(const QByteArray &name) {
    const QByteArray lower = name.toLower();
    return lower == "utf-8" || lower == "utf8";
}

} // namespace

void XmlDocument::setActive(bool active) {
    if (!active)
        clear();
    m_active = active;
}

void XmlDocument::clear() {
    m_tree = XmlTree();
}

bool XmlDocument::hasNodes() const {
    return !m_tree.nodes.empty() && m_tree.nodes.front().hasChildren;
}

XmlNode XmlDocument::document() const {
    return m_tree.nodes.empty() ? XmlNode() : XmlNode(&m_tree, 0);
}

XmlNode XmlDocument::documentElement() const {
    XmlNode node = document().firstChild();
    while (node && !node.isElement())
        node = node.nextSibling();
    return node;
}

QByteArray XmlDocument::detectEncoding(const QByteArray &body, qsizetype *byteOrderMarkLength) {
    *byteOrderMarkLength = 0;
    for (const ByteOrderMark &mark : byteOrderMarks) {
        if (startsWith(body, mark.bytes, mark.length)) {
            *byteOrderMarkLength = mark.length;
            return mark.encoding;
        }
    }
    for (const WidePrefix &prefix : widePrefixes) {
        if (startsWith(body, prefix.bytes, prefix.length))
            return prefix.encoding;
    }
    const QByteArray declared = declaredEncoding(body);
    if (declared.isEmpty() || isUtf8Name(declared))
        return "UTF-8";
    if (!QStringDecoder(declared.constData()).isValid())
        throw XmlDocumentError(QStringLiteral("Unknown encoding: ") +
                               QString::fromLatin1(declared));
    return declared;
}

void XmlDocument::load(const QByteArray &body) {
    clear();
    m_active = true;

    qsizetype markLength = 0;
    const QByteArray encoding = detectEncoding(body, &markLength);
    // The parser works in place on UTF-8 text that the document keeps. The text is handed over
    // as UTF-8 whatever the declaration says; the declaration itself is not kept as a node.
    const QByteArrayView text = QByteArrayView(body).sliced(markLength);
    if (encoding == "UTF-8")
        m_tree.text = text.toByteArray();
    else
        m_tree.text = Utf8Transcoder(encoding).toUtf8(text);
    try {
        XmlParser::parse(m_tree);
    } catch (const XmlDocumentError &) {
        clear();
        throw;
    }
    qCDebug(lcReport) << "document parsed:" << body.size() << "bytes in" << encoding;
}
