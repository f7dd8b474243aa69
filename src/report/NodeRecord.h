#pragma once

#include "report/TNodeData.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <array>

// A node's TNodeData as the tree keeps it: the five texts one after another in one string,
// and the Level. Copies share the string.
class NodeRecord {
public:
    static constexpr int TextCount = 5;
    // Name, PageViews, UniqueVisitors, ReturnVisitors, TotalVisitors as UTF-8 bytes.
    using Utf8Texts = std::array<QByteArrayView, TextCount>;

    NodeRecord() = default;
    explicit NodeRecord(const TNodeData &data);
    NodeRecord(const Utf8Texts &texts, qint32 level);

    TNodeData toNodeData() const;
    // Text 0 is Name, 1 to 4 the counters in the order of TNodeData.
    QStringView text(int index) const;
    qint32 level() const { return m_level; }

private:
    bool fillFromAscii(const Utf8Texts &texts);
    void fillFromUtf8(const Utf8Texts &texts);

    QString m_texts;
    std::array<qint32, TextCount> m_ends{};
    qint32 m_level = 0;
};
