#pragma once

#include "response/XmlTree.h"

#include <QByteArrayView>

// A node of a response document: a light handle that stays valid while the document keeps its
// nodes. A null handle, which every step past the last node gives, converts to false; its
// name and value are empty and every step from it gives a null handle again. kind() needs a
// node.
class XmlNode {
public:
    using Kind = XmlTree::Kind;

    XmlNode() = default;
    XmlNode(const XmlTree *tree, quint32 index)
        : m_tree(tree)
        , m_index(index) {}

    explicit operator bool() const { return m_tree != nullptr; }
    bool isElement() const { return m_tree && node().kind() == Kind::Element; }
    Kind kind() const { return node().kind(); }

    // The name of an element or processing instruction; empty for any other node.
    QByteArrayView name() const;
    // The content of a text, CDATA, comment or processing instruction node; for an element,
    // the text it begins with, which is kept as its value rather than as a node of its own.
    QByteArrayView value() const;

    XmlNode firstChild() const;
    XmlNode nextSibling() const;

    // The same node of the same document.
    friend bool operator==(const XmlNode &, const XmlNode &) = default;

private:
    friend class XmlDocument;

    const XmlTree::Node &node() const { return m_tree->node(m_index); }

    const XmlTree *m_tree = nullptr;
    quint32 m_index = 0;
};
