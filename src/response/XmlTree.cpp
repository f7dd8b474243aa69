#include "response/XmlTree.h"

#include <algorithm>
#include <cstring>

quint32 XmlTree::appendNode(Kind kind) {
    if ((m_nodeCount & BlockMask) == 0)
        m_blocks.push_back(std::make_unique<Node[]>(BlockSize));
    const quint32 index = m_nodeCount++;
    Node &added = node(index);
    added.setKind(kind);
    return index;
}

void XmlTree::releaseNodesBefore(quint32 index) {
    const size_t passedBlocks = std::min<size_t>(index >> BlockBits, m_blocks.size());
    for (size_t block = 0; block < passedBlocks; ++block)
        m_blocks[block].reset();
}

quint32 XmlTree::internName(QByteArrayView name) {
    quint32 hash = 2166136261u; // FNV-1a
    for (const char c : name)
        hash = (hash ^ quint8(c)) * 16777619u;
    KeptName &slot = m_keptNames[hash % KeptNameSlots];
    const bool kept = slot.length == quint32(name.size()) && slot.length != 0 &&
                      std::memcmp(m_text.constData() + slot.at, name.data(), slot.length) == 0;
    if (kept)
        return slot.at;
    const auto at = quint32(m_text.size());
    m_text.append(name);
    m_text.append('\0');
    slot = KeptName{at, quint32(name.size())};
    return at;
}
