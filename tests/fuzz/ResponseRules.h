#pragma once

#include "response/XmlNode.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

class XmlDocument;

// The rules of the response document, stated on their own for the response, header and xml
// targets to check the program's readers against.

// The first child element of parent with exactly this name, or a null node.
XmlNode firstElementNamed(XmlNode parent, const char *name);

// The text of a field element: empty without content, the text of its only child when that is
// text or CDATA (text at the start of an element is held as its value); nothing for any other
// content, which the readers refuse.
std::optional<QByteArrayView> documentedFieldText(XmlNode element);

// Loads body into document, true when it could be read. A body that cannot be read must leave
// the document empty: no nodes, no document node, no document element.
bool readResponse(XmlDocument &document, const QByteArray &body);
