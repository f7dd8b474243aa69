/*
 * Owns one node tree and, while a body is being read, the reader that fills it. beginLoad makes
 * the reader, feed drives it, and finishLoad turns the outcome into a usable tree or an exception.
 * The reader refers to m_tree, so it is dropped before the tree is replaced.
 */
#include "response/XmlDocument.h"

#include "response/ExpatReader.h"
#include "response/ResponseLog.h"
#include "response/XmlDocumentError.h"

XmlDocument::XmlDocument() = default;

XmlDocument::~XmlDocument() = default;

void XmlDocument::setActive(bool active) {
    if (!active)
        clear();
    m_active = active;
}

void XmlDocument::clear() {
    m_reader.reset();
    m_refusal.clear();
    dropNodes();
}

// The tree object stays at its address, so an XmlNode handed out earlier still points to it, but
// its index no longer means anything.
void XmlDocument::dropNodes() {
    m_tree = XmlTree();
}

bool XmlDocument::hasNodes() const {
    // A tree being filled is hidden, and a document node without children counts as empty.
    return !isLoading() && m_tree.nodeCount() > 0 && m_tree.node(0).hasChildren;
}

XmlNode XmlDocument::document() const {
    return hasNodes() ? XmlNode(&m_tree, 0) : XmlNode();
}

XmlNode XmlDocument::documentElement() const {
    XmlNode node = document().firstChild();
    while (node && !node.isElement())
        node = node.nextSibling();
    return node;
}

void XmlDocument::releaseNodesBefore(XmlNode node) {
    // A null node, or one of another document, is ignored.
    if (node.m_tree == &m_tree)
        m_tree.releaseNodesBefore(node.m_index);
}

void XmlDocument::load(QByteArrayView body) {
    beginLoad();
    feed(body);
    finishLoad();
}

void XmlDocument::beginLoad() {
    clear();
    m_active = true;
    m_reader = std::make_unique<ExpatReader>(m_tree);
}

void XmlDocument::feed(QByteArrayView piece) {
    if (!m_reader)
        return; // refused already, or not reading
    if (m_reader->feed(piece))
        return;
    m_refusal = m_reader->error();
    m_reader.reset();
    dropNodes();
}

void XmlDocument::finishLoad() {
    if (m_reader && !m_reader->finish())
        m_refusal = m_reader->error();
    m_reader.reset();
    // Emptied before the throw, since a refusal left in place would keep isLoading() true.
    const QString refusal = std::exchange(m_refusal, QString());
    if (!refusal.isEmpty()) {
        dropNodes();
        qCDebug(lcResponse).noquote() << "document refused:" << refusal;
        throw XmlDocumentError(refusal);
    }
    qCDebug(lcResponse) << "document read:" << m_tree.nodeCount() << "nodes";
}
