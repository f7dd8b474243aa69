#pragma once

#include "response/XmlNode.h"
#include "response/XmlTree.h"

#include <QByteArrayView>
#include <QString>
#include <memory>

class ExpatReader;

// The main window's response document (`XMLDoc`): a compact table of the nodes of one response
// at a time, read by a conforming XML parser (see ExpatReader for what it keeps and refuses).
// Comments and processing instructions are kept as nodes; text made only of white space is
// dropped, so that walks over sibling elements see elements only. Text that comes first in an
// element is the element's value rather than a child node; XmlFields reads both forms.
//
// A body is read whole by load(), or as it arrives: beginLoad(), feed() for each piece,
// finishLoad() once the body is complete. The encoding comes from a byte order mark or the XML
// declaration (UTF-8 when neither names one).
class XmlDocument {
public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(const XmlDocument &) = delete;
    XmlDocument &operator=(const XmlDocument &) = delete;

    bool isActive() const { return m_active; }
    // Deactivating drops whatever the document holds.
    void setActive(bool active);

    // Reads body. Activates the document. Throws XmlDocumentError when the body is not a
    // well-formed XML document the reader accepts; the document is then empty.
    void load(QByteArrayView body);

    // Starts reading a body that arrives in pieces, dropping what the document held.
    // Activates the document.
    void beginLoad();
    // Reads the next piece; a refusal is kept for finishLoad(), and what was read so far is
    // dropped at once.
    void feed(QByteArrayView piece);
    // Ends the body, with the outcome and the document of load().
    void finishLoad();
    // Between beginLoad() and finishLoad() or clear().
    bool isLoading() const { return m_reader != nullptr || !m_refusal.isEmpty(); }

    // Removes every node and ends a reading under way.
    void clear();
    bool hasNodes() const;

    // The document node, parent of the document element and of the comments and processing
    // instructions around it; a null node when the document is empty.
    XmlNode document() const;
    // The document element, or a null node when the document is empty.
    XmlNode documentElement() const;

    // Lets go of the nodes before node, so that a reader walking a large document once, in
    // order, holds no more of it than it has still to read. The nodes before node must not be
    // visited again; node and those after it stay.
    void releaseNodesBefore(XmlNode node);

private:
    void dropNodes();

    XmlTree m_tree;
    std::unique_ptr<ExpatReader> m_reader;
    QString m_refusal; // why the body being read was refused
    bool m_active = false;
};
