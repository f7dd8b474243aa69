/*
 * Moves through the tree with handles made of a tree pointer and an index; from a null handle each
 * call gives a null node or an empty view.
 */
#include "response/XmlNode.h"

QByteArrayView XmlNode::name() const {
    if (!m_tree)
        return {};
    const XmlTree::Node &n = node();
    if (n.kind() != Kind::Element && n.kind() != Kind::ProcessingInstruction)
        return {};
    return m_tree->nameAt(n.nameAt);
}

QByteArrayView XmlNode::value() const {
    return m_tree ? m_tree->valueOf(node()) : QByteArrayView();
}

XmlNode XmlNode::firstChild() const {
    return m_tree && node().hasChildren ? XmlNode(m_tree, m_index + 1) : XmlNode();
}

XmlNode XmlNode::nextSibling() const {
    // Index 0 is the document node, which is nobody's sibling, so 0 can stand for none.
    const quint32 next = m_tree ? node().nextSibling : 0;
    return next != 0 ? XmlNode(m_tree, next) : XmlNode();
}
