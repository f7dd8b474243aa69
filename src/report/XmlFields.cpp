/*
 * Finds child elements by name and hands back their text, throwing XmlDocumentError when the
 * structure is not as expected. Lookups go through childElement, which takes the first match among
 * direct children. The field methods then pass the element to textUtf8, and the QString variants
 * decode its result. The UTF-8 views point into the document's own memory, so they must not
 * outlive it or its next load.
 */
#include "report/XmlFields.h"

#include "report/XmlDocument.h"
#include "report/XmlDocumentError.h"

#include <cstring>

pugi::xml_node XmlFields::childElement(pugi::xml_node parent, const char *name) {
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        // Processing instructions have names too; only elements count.
        if (child.type() == pugi::node_element && std::strcmp(child.name(), name) == 0)
            return child;
    }
    return {};
}

pugi::xml_node XmlFields::header(const XmlDocument &document) {
    return header(document.documentElement());
}

pugi::xml_node XmlFields::header(pugi::xml_node documentElement) {
    if (!documentElement)
        throw XmlDocumentError(QStringLiteral("The document is empty"));
    const pugi::xml_node found = childElement(documentElement, "header");
    if (!found)
        throw XmlDocumentError(QStringLiteral("The document has no header"));
    return found;
}

QString XmlFields::fieldText(pugi::xml_node parent, const char *name, Presence presence) {
    return QString::fromUtf8(fieldUtf8(parent, name, presence));
}

QByteArrayView XmlFields::fieldUtf8(pugi::xml_node parent, const char *name, Presence presence) {
    const pugi::xml_node element = childElement(parent, name);
    if (!element) {
        // Required asks only that the element be there: one that is present but empty still gives
        // an empty result.
        if (presence == Presence::Required)
            throw XmlDocumentError(
                QStringLiteral("Missing element \"%1\"").arg(QString::fromUtf8(name)));
        // An optional field that is missing looks the same to the caller as an empty one.
        return {};
    }
    return textUtf8(element);
}

QString XmlFields::text(pugi::xml_node element) {
    return QString::fromUtf8(textUtf8(element));
}

QByteArrayView XmlFields::textUtf8(pugi::xml_node element) {
    const pugi::xml_node content = element.first_child();
    // Text at the start of the element is held as its value (see XmlDocument).
    const char *leadingText = element.value();
    if (*leadingText) {
        // Any child counts here, even a comment, so an element with leading text must have no
        // nodes at all.
        if (content)
            throw XmlDocumentError(QStringLiteral("Element \"%1\" holds more than one text")
                                       .arg(QString::fromUtf8(element.name())));
        return QByteArrayView(leadingText);
    }
    if (!content)
        return {};
    const bool isText = content.type() == pugi::node_pcdata || content.type() == pugi::node_cdata;
    // Without leading text, the one child allowed is a text or CDATA node; an element or a comment
    // in its place, or a second node after it, throws.
    if (!isText || content.next_sibling())
        throw XmlDocumentError(QStringLiteral("Element \"%1\" holds more than one text")
                                   .arg(QString::fromUtf8(element.name())));
    return QByteArrayView(content.value());
}
