/*
 * Indexes one reading of an INI file so that keys can be looked up without reading it again. The
 * constructor records, for each key line inside a section, a hash of the folded names and the
 * offsets of the two lines. A lookup folds the asked names the same way, tries the texts given to
 * setKey(), then searches the index. The offsets refer to m_file, which must stay unchanged once
 * indexed.
 */
#include "settings/IniSnapshot.h"

#include "settings/IniLine.h"
#include "settings/Utf8Text.h"

#include <algorithm>

namespace {

bool isAscii(QStringView text) {
    bool ascii = true;
    for (const QChar ch : text)
        ascii &= ch.unicode() < 0x80;
    return ascii;
}

char foldedAscii(char ch) {
    return ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : ch;
}

char foldedAscii(QChar ch) {
    return foldedAscii(char(ch.unicode()));
}

// The matched name of an ASCII section and key. Case folding of ASCII is A-Z to a-z, so the
// common case needs neither a decoder nor a QString.
template <typename Text, typename Name>
void appendAsciiName(const Text &section, const Text &key, Name &name) {
    name.reserve(section.size() + 1 + key.size());
    for (const auto ch : section)
        name.append(foldedAscii(ch));
    // The line feed keeps "ab" with "c" apart from "a" with "bc"; a name read from the file cannot
    // contain one. "Main" and "Size" give "main\nsize".
    name.append('\n');
    for (const auto ch : key)
        name.append(foldedAscii(ch));
}

} // namespace

// Names from IniLine::read() are already trimmed, so the ASCII route can fold them directly. Both
// routes must give the same bytes for the same name, or lookups would miss.
void IniSnapshot::matchedName(QByteArrayView section, QByteArrayView key, MatchedName &name) {
    if (isAscii(section) && isAscii(key))
        appendAsciiName(section, key, name);
    else
        matchedName(utf8Text(section), utf8Text(key), name);
}

void IniSnapshot::matchedName(const QString &section, const QString &key, MatchedName &name) {
    const QString sectionName = IniLine::nameAsRead(section);
    const QString keyName = IniLine::nameAsRead(key);
    if (isAscii(sectionName) && isAscii(keyName)) {
        appendAsciiName(sectionName, keyName, name);
        return;
    }
    QString folded;
    folded.reserve(sectionName.size() + 1 + keyName.size());
    folded.append(sectionName).append(u'\n').append(keyName);
    const QByteArray utf8 = std::move(folded).toCaseFolded().toUtf8();
    name.append(utf8.constData(), utf8.size());
}

quint32 IniSnapshot::hashOf(const MatchedName &name) {
    // The seed is fixed, so that hashes kept in the index can be compared with those of later
    // lookups.
    return quint32(qHashBits(name.constData(), size_t(name.size()), 0));
}

quint32 IniSnapshot::hashOf(const QString &section, const QString &key) {
    MatchedName name;
    matchedName(section, key, name);
    return hashOf(name);
}

IniSnapshot::IniSnapshot(const QByteArray &file)
    : m_file(file) {
    // Each line adds at most one entry, and there are at most count + 1 lines, so the vector does
    // not reallocate while it is filled.
    m_entries.reserve(size_t(file.count('\n') + 1));
    QByteArrayView section;
    // Stays -1 until the first header: keys before it belong to no section and are left out.
    qsizetype sectionLine = -1;
    forEachIniLine(m_file, [&](const IniLine &line) {
        if (line.kind == IniLine::Section) {
            section = line.name;
            sectionLine = line.begin;
        } else if (line.kind == IniLine::Key && sectionLine >= 0) {
            addKey(section, line.name, sectionLine, line.begin);
        }
    });
    // Sorted by hash and then by place, so that the first line of a name comes first.
    std::sort(m_entries.begin(), m_entries.end(), [](const Entry &a, const Entry &b) {
        return a.hash != b.hash ? a.hash < b.hash : a.keyLine < b.keyLine;
    });
}

void IniSnapshot::addKey(QByteArrayView section, QByteArrayView key, qsizetype sectionLine,
                         qsizetype keyLine) {
    MatchedName name;
    matchedName(section, key, name);
    m_entries.push_back({hashOf(name), sectionLine, keyLine});
}

// The index and m_file stay as they are; storedText() looks in m_written first, so the new text
// hides the older one.
void IniSnapshot::setKey(const QString &section, const QString &key, const QByteArray &storedText) {
    MatchedName name;
    matchedName(section, key, name);
    m_written.insert(QByteArray(name.constData(), name.size()), storedText);
}

// The view points into m_written or m_file, so use it before the next setKey() and within the
// snapshot's lifetime.
std::optional<QByteArrayView> IniSnapshot::storedText(const QString &section,
                                                      const QString &key) const {
    MatchedName asked;
    matchedName(section, key, asked);
    if (!m_written.isEmpty()) {
        const auto written =
            m_written.constFind(QByteArray::fromRawData(asked.constData(), asked.size()));
        if (written != m_written.cend())
            return QByteArrayView(*written);
    }
    const quint32 hash = hashOf(asked);
    auto entry = std::lower_bound(m_entries.cbegin(), m_entries.cend(), hash,
                                  [](const Entry &e, quint32 h) { return e.hash < h; });
    // Different names can share a hash, so the names of each candidate are read again and
    // compared. With "a=1" and later "a=2" in one section, the sort order makes "1" the answer.
    for (; entry != m_entries.cend() && entry->hash == hash; ++entry) {
        const IniLine keyLine = IniLine::read(m_file, entry->keyLine);
        MatchedName found;
        matchedName(IniLine::read(m_file, entry->sectionLine).name, keyLine.name, found);
        if (found == asked)
            return keyLine.storedText(m_file);
    }
    return std::nullopt;
}

QString IniSnapshot::value(const QString &section, const QString &key,
                           const QString &fallback) const {
    const std::optional<QByteArrayView> stored = storedText(section, key);
    return stored ? IniLine::valueOf(*stored) : fallback;
}

bool IniSnapshot::holds(const QString &section, const QString &key,
                        const QByteArray &storedText) const {
    const std::optional<QByteArrayView> stored = this->storedText(section, key);
    // Raw bytes are compared, not values: a stored " 1" does not hold "1", although value() gives
    // "1" for it.
    return stored && *stored == storedText;
}
