/*
 * Walks an XmlNode tree through its child and sibling links to find an element or read a field's
 * text, and turns the exception of a failed load into false.
 */
#include "ResponseRules.h"

#include "FuzzCheck.h"
#include "response/XmlDocument.h"
#include "response/XmlDocumentError.h"

XmlNode firstElementNamed(XmlNode parent, const char *name) {
    // A null parent gives a null node, so lookups can be chained without a check in between.
    if (!parent)
        return {};
    for (XmlNode child = parent.firstChild(); child; child = child.nextSibling())
        if (child.kind() == XmlNode::Kind::Element && child.name() == QByteArrayView(name))
            return child;
    return {};
}

std::optional<QByteArrayView> documentedFieldText(XmlNode element) {
    int children = 0;
    for (XmlNode child = element.firstChild(); child; child = child.nextSibling())
        ++children;
    const QByteArrayView value = element.value();
    // Text x followed by an element is held as value x with one child: mixed content, so nothing
    // is returned.
    if (!value.isEmpty())
        return children == 0 ? std::optional<QByteArrayView>(value) : std::nullopt;
    // An empty view is still an answer; only nullopt means refused.
    if (children == 0)
        return QByteArrayView();
    const XmlNode only = element.firstChild();
    if (children == 1 &&
        (only.kind() == XmlNode::Kind::Text || only.kind() == XmlNode::Kind::CData))
        return only.value();
    return std::nullopt;
}

bool readResponse(XmlDocument &document, const QByteArray &body) {
    try {
        document.load(body);
        return true;
    } catch (const XmlDocumentError &) {
        fuzzRequire(!document.hasNodes() && !document.document() && !document.documentElement(),
                    "a body that cannot be read leaves the document empty");
        return false;
    }
}
