#pragma once

#include "response/XmlNode.h"

#include <QByteArrayView>
#include <QString>

class XmlDocument;

// Lookups into a response document. Names are compared exactly, letter case included; a
// lookup by name gives the first child element with that name. Failures throw
// XmlDocumentError.
class XmlFields {
public:
    enum class Presence { Optional, Required };

    // The first child element of parent named name, or a null node.
    static XmlNode childElement(XmlNode parent, const char *name);

    // The response header: the first child element "header" of the document element.
    // Throws when the document is empty or has no header.
    static XmlNode header(const XmlDocument &document);
    static XmlNode header(XmlNode documentElement);

    // The text of the first child element of parent named name: empty when the element has
    // no content, the text of its only child when that is a text or CDATA node. Throws for any
    // other content, and for a missing element when presence is Required (a missing optional
    // element reads as the empty text).
    static QString fieldText(XmlNode parent, const char *name, Presence presence);

    // The same as UTF-8 bytes, which stay valid as long as the document holds them.
    static QByteArrayView fieldUtf8(XmlNode parent, const char *name, Presence presence);

    // The content of element under the rules of fieldText, as UTF-8 bytes.
    static QByteArrayView textUtf8(XmlNode element);
};
