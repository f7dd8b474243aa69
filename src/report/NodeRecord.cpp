/*
 * Packs five texts into one string and remembers where each one ends. A text starts where the one
 * before it ends, so text and toNodeData need only m_ends to cut them out again. Raw bytes are
 * first tried as ASCII and decoded as UTF-8 when that fails.
 */
#include "report/NodeRecord.h"

NodeRecord::NodeRecord(const TNodeData &data)
    : m_level(data.Level) {
    const QString *texts[TextCount] = {&data.Name, &data.PageViews, &data.UniqueVisitors,
                                       &data.ReturnVisitors, &data.TotalVisitors};
    qsizetype size = 0;
    for (const QString *text : texts)
        size += text->size();
    m_texts.reserve(size);
    for (int i = 0; i < TextCount; ++i) {
        m_texts += *texts[i];
        // The texts "ab", "1", "", "3", "4" give the ends 2, 3, 3, 4, 5; equal neighbours mark an
        // empty text.
        m_ends[size_t(i)] = qint32(m_texts.size());
    }
}

NodeRecord::NodeRecord(const Utf8Texts &texts, qint32 level)
    : m_level(level) {
    // A failed first attempt leaves m_texts and m_ends half written, so the second one must set
    // both completely.
    if (!fillFromAscii(texts))
        fillFromUtf8(texts);
}

// The common case, texts in ASCII: each byte is one character, written straight into place.
bool NodeRecord::fillFromAscii(const Utf8Texts &texts) {
    qsizetype size = 0;
    for (const QByteArrayView text : texts)
        size += text.size();
    // The characters hold no defined value until the loop has written them all.
    m_texts = QString(size, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(m_texts.data());
    qint32 end = 0;
    for (int i = 0; i < TextCount; ++i) {
        for (const char c : texts[size_t(i)]) {
            if (static_cast<unsigned char>(c) >= 0x80)
                return false;
            *out++ = char16_t(c);
        }
        end += qint32(texts[size_t(i)].size());
        m_ends[size_t(i)] = end;
    }
    return true;
}

void NodeRecord::fillFromUtf8(const Utf8Texts &texts) {
    // UTF-8 never takes fewer bytes than UTF-16 code units.
    qsizetype size = 0;
    for (const QByteArrayView text : texts)
        size += text.size();
    m_texts.clear();
    m_texts.reserve(size);
    for (int i = 0; i < TextCount; ++i) {
        m_texts.append(QString::fromUtf8(texts[size_t(i)]));
        m_ends[size_t(i)] = qint32(m_texts.size());
    }
}

// Index must be 0 to 4. The view points into m_texts, so it must not outlive this record's string.
QStringView NodeRecord::text(int index) const {
    const qint32 begin = index == 0 ? 0 : m_ends[size_t(index - 1)];
    return QStringView(m_texts).sliced(begin, m_ends[size_t(index)] - begin);
}

TNodeData NodeRecord::toNodeData() const {
    return TNodeData{text(0).toString(), text(1).toString(), text(2).toString(),
                     text(3).toString(), text(4).toString(), m_level};
}
