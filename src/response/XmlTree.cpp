#include "response/XmlTree.h"

#include <algorithm>
#include <cstring>
#include <new>

void XmlTree::addBlock() {
    m_blocks.push_back(std::make_unique_for_overwrite<Node[]>(BlockSize));
}

void XmlTree::growText(qsizetype needed) {
    constexpr qsizetype SmallestText = 64 * 1024;
    const qsizetype capacity = std::max({SmallestText, m_textCapacity * 2, m_textSize + needed});
    char *grown = static_cast<char *>(std::realloc(m_text.get(), size_t(capacity)));
    if (!grown)
        throw std::bad_alloc();
    (void)m_text.release();
    m_text.reset(grown);
    m_textCapacity = capacity;
}

void XmlTree::releaseNodesBefore(quint32 index) {
    const size_t passedBlocks = std::min<size_t>(index >> BlockBits, m_blocks.size());
    for (size_t block = 0; block < passedBlocks; ++block)
        m_blocks[block].reset();
}

quint32 XmlTree::internName(const char *name) {
    // Names are short: plain loops here cost less than calls into the C library.
    quint32 length = 0;
    while (name[length] != '\0')
        ++length;
    // The names of a document differ in their length or at their ends often enough for a slot
    // chosen from those alone; a collision only keeps a name once more.
    const quint32 hash =
        length == 0 ? 0 : length * 31 + quint8(name[0]) * 7 + quint8(name[length - 1]);
    KeptName &slot = m_keptNames[hash % KeptNameSlots];
    if (slot.length == length && length != 0) {
        const char *kept = m_text.get() + slot.at;
        quint32 same = 0;
        while (same < length && kept[same] == name[same])
            ++same;
        if (same == length)
            return slot.at;
    }
    const auto at = quint32(m_textSize);
    appendText(name, qsizetype(length) + 1); // with its NUL
    slot = KeptName{at, length};
    return at;
}
