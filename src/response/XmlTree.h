#pragma once

#include <QByteArrayView>
#include <QtGlobal>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

// What a read response document holds: its nodes in document order, 16 bytes each, and one
// UTF-8 text with their names and values. The document node is the first; an element's first
// child, when it has one, is the node after it.
//
// Nodes live in blocks that are never moved, so that a table growing as a body arrives never
// holds an old and a new copy of itself at once. Names are kept once per distinct name where
// they repeat (the report repeats a handful of names hundreds of thousands of times).
class XmlTree {
public:
    enum class Kind : quint32 {
        Document,
        Element,
        Text,
        CData,
        Comment,
        ProcessingInstruction,
    };

    // Left uninitialised until appended: a block of nodes is not cleared before it is used.
    struct Node {
        // Where the name of an element or processing instruction starts in the text; names end
        // with a NUL byte.
        quint32 nameAt;
        // The node's value: the content of text, CDATA, comment and processing instruction
        // nodes, and for an element the text that comes first in it.
        quint32 valueAt;
        quint32 valueLength : 28;
        quint32 kindBits : 3;
        quint32 hasChildren : 1;
        // The index of the next sibling; 0, the document's own index, when there is none.
        quint32 nextSibling;

        Kind kind() const { return Kind(kindBits); }
        void setKind(Kind kind) { kindBits = quint32(kind); }
    };
    static_assert(sizeof(Node) == 16 && std::is_trivial_v<Node>);

    // The longest value a node can hold.
    static constexpr quint32 MaxValueLength = (1u << 28) - 1;

    XmlTree() = default;
    XmlTree(XmlTree &&) noexcept = default;
    XmlTree &operator=(XmlTree &&) noexcept = default;

    XmlTree(const XmlTree &) = delete;
    XmlTree &operator=(const XmlTree &) = delete;

    quint32 nodeCount() const { return m_nodeCount; }
    const Node &node(quint32 index) const {
        return m_blocks[index >> BlockBits][index & BlockMask];
    }
    Node &node(quint32 index) { return m_blocks[index >> BlockBits][index & BlockMask]; }
    // Appends a node of kind with nothing else set; returns its index.
    quint32 appendNode(Kind kind) {
        if ((m_nodeCount & BlockMask) == 0)
            addBlock();
        const quint32 index = m_nodeCount++;
        Node &added = node(index);
        added = Node{};
        added.setKind(kind);
        return index;
    }
    // Lets go of the whole blocks of nodes before index; those nodes must not be read again.
    void releaseNodesBefore(quint32 index);

    // The NUL-terminated name at nameAt, and a value.
    QByteArrayView nameAt(quint32 at) const { return QByteArrayView(m_text.get() + at); }
    QByteArrayView valueOf(const Node &node) const {
        return QByteArrayView(m_text.get() + node.valueAt, node.valueLength);
    }

    // Where the NUL-terminated name is kept in the text, adding it once.
    quint32 internName(const char *name);

    // The text grows at its end only; a value is appended piece by piece and may be cut back.
    qsizetype textSize() const { return m_textSize; }
    void appendText(const char *data, qsizetype length) {
        // An empty value may come before any text is held, when there is no block to copy to.
        if (length == 0)
            return;
        if (m_textCapacity - m_textSize < length)
            growText(length);
        std::memcpy(m_text.get() + m_textSize, data, size_t(length));
        m_textSize += length;
    }
    void truncateText(qsizetype size) { m_textSize = size; }

private:
    void addBlock();
    void growText(qsizetype needed);

    static constexpr int BlockBits = 14; // 16,384 nodes, 256 KiB, per block
    static constexpr quint32 BlockSize = 1u << BlockBits;
    static constexpr quint32 BlockMask = BlockSize - 1;

    // A name kept recently, found again by its hash without a lookup table that could grow
    // with a document of many distinct names: a name that misses is simply kept once more.
    struct KeptName {
        quint32 at = 0;
        quint32 length = 0;
    };
    static constexpr size_t KeptNameSlots = 64;

    std::vector<std::unique_ptr<Node[]>> m_blocks;
    quint32 m_nodeCount = 0;
    // The text is one block grown with realloc, which moves a large block by remapping its
    // pages rather than by copying them.
    struct FreeText {
        void operator()(char *text) const { std::free(text); }
    };
    std::unique_ptr<char, FreeText> m_text;
    qsizetype m_textSize = 0;
    qsizetype m_textCapacity = 0;
    std::array<KeptName, KeptNameSlots> m_keptNames{};
};
