/*
 * Finds elements by name and reads their single text as views into the tree; only fieldText makes
 * a copy. Lookups go through childElement, and textUtf8 brings together the two places a text can
 * be held: the element's own value and its only child node.
 */
#include "response/XmlFields.h"

#include "response/XmlDocument.h"
#include "response/XmlDocumentError.h"

namespace {

XmlDocumentError moreThanOneText(XmlNode element) {
    return XmlDocumentError(QStringLiteral("Element \"%1\" holds more than one text")
                                .arg(QString::fromUtf8(element.name())));
}

} // namespace

// A null parent has a null first child, so the result is a null node and lookups can be chained
// without a check.
XmlNode XmlFields::childElement(XmlNode parent, const char *name) {
    const QByteArrayView wanted(name);
    for (XmlNode child = parent.firstChild(); child; child = child.nextSibling()) {
        // Processing instructions have names too; only elements count.
        if (child.isElement() && child.name() == wanted)
            return child;
    }
    return {};
}

XmlNode XmlFields::header(const XmlDocument &document) {
    return header(document.documentElement());
}

XmlNode XmlFields::header(XmlNode documentElement) {
    if (!documentElement)
        throw XmlDocumentError(QStringLiteral("The document is empty"));
    const XmlNode found = childElement(documentElement, "header");
    if (!found)
        throw XmlDocumentError(QStringLiteral("The document has no header"));
    return found;
}

// The returned string is a copy and may outlive the document, unlike the bytes of fieldUtf8.
QString XmlFields::fieldText(XmlNode parent, const char *name, Presence presence) {
    return QString::fromUtf8(fieldUtf8(parent, name, presence));
}

QByteArrayView XmlFields::fieldUtf8(XmlNode parent, const char *name, Presence presence) {
    const XmlNode element = childElement(parent, name);
    if (!element) {
        if (presence == Presence::Required)
            throw XmlDocumentError(
                QStringLiteral("Missing element \"%1\"").arg(QString::fromUtf8(name)));
        return {};
    }
    // An element without content also gives an empty view, so a caller cannot tell it from a
    // missing optional one.
    return textUtf8(element);
}

QByteArrayView XmlFields::textUtf8(XmlNode element) {
    const XmlNode content = element.firstChild();
    // Text at the start of the element is held as its value (see XmlDocument).
    const QByteArrayView leadingText = element.value();
    if (!leadingText.isEmpty()) {
        // Any child beside leading text is refused, a comment included. Text "1" followed by a
        // CDATA section "2" throws rather than giving "12".
        if (content)
            throw moreThanOneText(element);
        return leadingText;
    }
    if (!content)
        return {};
    const bool isText =
        content.kind() == XmlNode::Kind::Text || content.kind() == XmlNode::Kind::CData;
    // A lone comment or child element ends here too, under the same message.
    if (!isText || content.nextSibling())
        throw moreThanOneText(element);
    return content.value();
}
