#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <vector>

// What a parsed response document holds: its UTF-8 text, rewritten in place where references
// and line ends were resolved, and its nodes in document order, 16 bytes each. The document
// node is the first; an element's first child, when it has one, is the node after it.
struct XmlTree {
    enum class Kind : quint32 {
        Document,
        Element,
        Text,
        CData,
        Comment,
        ProcessingInstruction,
    };

    struct Node {
        // Where the name of an element or processing instruction starts in the text; its end
        // is found by the name rule (XmlParser::nameEnd).
        quint32 nameAt = 0;
        // The node's value: the content of text, CDATA, comment and processing instruction
        // nodes, and for an element the text that comes first in it.
        quint32 valueAt = 0;
        quint32 valueLength : 28 = 0;
        quint32 kindBits : 3 = 0;
        quint32 hasChildren : 1 = 0;
        // The index of the next sibling; 0, the document's own index, when there is none.
        quint32 nextSibling = 0;

        Kind kind() const { return Kind(kindBits); }
        void setKind(Kind kind) { kindBits = quint32(kind); }
    };
    static_assert(sizeof(Node) == 16);

    // The longest value a node can hold.
    static constexpr quint32 MaxValueLength = (1u << 28) - 1;

    QByteArray text;
    std::vector<Node> nodes;
};
