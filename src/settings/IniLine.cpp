/*
 * Splits a settings file's bytes into lines and takes names and values out of them. read() classes
 * the line at an offset and fills in offsets and a view into the caller's data, which must
 * therefore outlive the line's name. valueOf() and nameAsRead() apply the same blank trimming to
 * stored values and to asked names.
 */
#include "settings/IniLine.h"

#include "settings/Utf8Text.h"

#include <cstring>

namespace {

// The offset of the first ch in [begin, end) of data, or -1. Never looks past the line.
qsizetype findIn(const QByteArray &data, qsizetype begin, qsizetype end, char ch) {
    const void *found = std::memchr(data.constData() + begin, ch, size_t(end - begin));
    return found ? static_cast<const char *>(found) - data.constData() : -1;
}

// The offset of the last ch in [begin, end) of data, or -1.
qsizetype findLastIn(const QByteArray &data, qsizetype begin, qsizetype end, char ch) {
    for (qsizetype at = end; at > begin; --at) {
        if (data[at - 1] == ch)
            return at - 1;
    }
    return -1;
}

QByteArrayView trimmedBytes(const QByteArray &data, qsizetype begin, qsizetype end) {
    IniLine::trimBlanks(data, begin, end);
    return QByteArrayView(data.constData() + begin, end - begin);
}

} // namespace

IniLine IniLine::read(const QByteArray &data, qsizetype pos) {
    IniLine line;
    const qsizetype nl = findIn(data, pos, data.size(), '\n');
    line.begin = pos;
    line.next = nl < 0 ? data.size() : nl + 1;
    line.end = nl < 0 ? data.size() : nl;
    // Only a CR right at the end belongs to the line break, also when the file ends there without
    // an LF.
    if (line.end > line.begin && data[line.end - 1] == '\r')
        --line.end;

    qsizetype begin = line.begin;
    qsizetype end = line.end;
    // A byte order mark at the very start of the file is not part of the first line's text.
    if (begin == 0 && data.startsWith("\xEF\xBB\xBF"))
        begin += 3;
    trimBlanks(data, begin, end);
    if (begin == end || data[begin] == ';')
        return line;
    if (data[begin] == '[') {
        // The last "]" closes the name, so "[a]b]" names "a]b". A header without one stays Other,
        // and the keys after it still count to the section before.
        const qsizetype close = findLastIn(data, begin + 1, end, ']');
        if (close > begin) {
            line.kind = Section;
            line.name = trimmedBytes(data, begin + 1, close);
        }
        return line;
    }
    // The first "=" splits the line: "a=b=c" is key "a" with the text "b=c".
    const qsizetype equals = findIn(data, begin, end, '=');
    if (equals < 0)
        return line;
    line.kind = Key;
    line.name = trimmedBytes(data, begin, equals);
    line.equals = equals;
    return line;
}

QString IniLine::nameAsRead(const QString &name) {
    qsizetype begin = 0;
    qsizetype end = name.size();
    trimBlanks(name, begin, end);
    return begin == 0 && end == name.size() ? name : name.sliced(begin, end - begin);
}

QString IniLine::valueOf(QByteArrayView storedText) {
    qsizetype begin = 0;
    qsizetype end = storedText.size();
    trimBlanks(storedText, begin, end);
    // At least two characters, so that a lone quote is not taken for both ends. Blanks inside the
    // quotes stay.
    if (end - begin >= 2 && (storedText[begin] == '"' || storedText[begin] == '\'') &&
        storedText[end - 1] == storedText[begin]) {
        ++begin;
        --end;
    }
    QString value = utf8Text(storedText.sliced(begin, end - begin));
    if (value.size() > MaxValueLength) {
        // Cutting inside a surrogate pair would leave half a character, so the cut then falls at
        // 2046.
        qsizetype cut = MaxValueLength;
        if (value.at(cut - 1).isHighSurrogate())
            --cut;
        value.truncate(cut);
    }
    return value;
}
