/*
 * Reads names, values and neighbours straight from the tree's node array and text. A node without
 * a tree answers with empty results, so walks can end on it without a check.
 */
#include "report/XmlNode.h"

#include "report/XmlParser.h"

QByteArrayView XmlNode::name() const {
    if (!m_tree)
        return {};
    const XmlTree::Node &n = node();
    if (n.kind() != Kind::Element && n.kind() != Kind::ProcessingInstruction)
        return {};
    const char *begin = m_tree->text.constData() + n.nameAt;
    // Only the start of a name is stored; its end is found again on each call.
    return QByteArrayView(begin, XmlParser::nameEnd(begin) - begin);
}

QByteArrayView XmlNode::value() const {
    if (!m_tree)
        return {};
    const XmlTree::Node &n = node();
    return QByteArrayView(m_tree->text.constData() + n.valueAt, n.valueLength);
}

XmlNode XmlNode::firstChild() const {
    // Nodes lie in document order, so a first child directly follows its parent.
    return m_tree && node().hasChildren ? XmlNode(m_tree, m_index + 1) : XmlNode();
}

XmlNode XmlNode::nextSibling() const {
    // 0 can mean "none" because index 0 is the document node, nobody's sibling.
    const quint32 next = m_tree ? node().nextSibling : 0;
    return next != 0 ? XmlNode(m_tree, next) : XmlNode();
}
