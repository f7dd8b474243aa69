#include "report/NodeRecord.h"

namespace {

bool isAscii(QByteArrayView bytes) {
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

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
        m_ends[size_t(i)] = qint32(m_texts.size());
    }
}

NodeRecord::NodeRecord(const Utf8Texts &texts, qint32 level)
    : m_level(level) {
    // UTF-8 never takes fewer bytes than UTF-16 code units.
    qsizetype size = 0;
    for (const QByteArrayView text : texts)
        size += text.size();
    m_texts.reserve(size);
    for (int i = 0; i < TextCount; ++i) {
        const QByteArrayView text = texts[size_t(i)];
        if (isAscii(text))
            m_texts.append(QLatin1StringView(text.data(), text.size()));
        else
            m_texts.append(QString::fromUtf8(text));
        m_ends[size_t(i)] = qint32(m_texts.size());
    }
}

QStringView NodeRecord::text(int index) const {
    const qint32 begin = index == 0 ? 0 : m_ends[size_t(index - 1)];
    return QStringView(m_texts).sliced(begin, m_ends[size_t(index)] - begin);
}

TNodeData NodeRecord::toNodeData() const {
    return TNodeData{text(0).toString(), text(1).toString(), text(2).toString(),
                     text(3).toString(), text(4).toString(), m_level};
}
