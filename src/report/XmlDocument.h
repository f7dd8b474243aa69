#pragma once

#include "report/XmlNode.h"
#include "report/XmlTree.h"

#include <QByteArray>
#include <QString>

// The main window's response document (`XMLDoc`): a compact DOM that holds one response at a
// time (see XmlParser for what it reads). Comments and processing instructions are kept as
// nodes; text made only of white space is dropped, so that walks over sibling elements see
// elements only. Text that comes first in an element is the element's value rather than a
// child node; XmlFields reads both forms.
class XmlDocument {
public:
    XmlDocument() = default;
    XmlDocument(const XmlDocument &) = delete;
    XmlDocument &operator=(const XmlDocument &) = delete;

    bool isActive() const { return m_active; }
    // Deactivating drops whatever the document holds.
    void setActive(bool active);

    // Parses body, detecting its encoding from a byte order mark or the XML declaration
    // (UTF-8 when neither names one). Any other encoding is converted to UTF-8 first.
    // Activates the document. Throws XmlDocumentError when the encoding is unknown or the
    // body is not well-formed XML; the document is then empty.
    void load(const QByteArray &body);

    // Removes every node and lets go of the text they were parsed from.
    void clear();
    bool hasNodes() const;

    // The document node, parent of the document element and of the comments and processing
    // instructions around it; a null node when the document is empty.
    XmlNode document() const;
    // The document element, or a null node when the document is empty.
    XmlNode documentElement() const;

    // The name of the encoding load() detects for body ("UTF-8" when nothing names one).
    // Throws XmlDocumentError for an encoding this system cannot convert.
    static QByteArray detectEncoding(const QByteArray &body, qsizetype *byteOrderMarkLength);

private:
    XmlTree m_tree;
    bool m_active = false;
};
