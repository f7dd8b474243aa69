#include "report/Utf8Transcoder.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <cstring>

namespace {

// Code pages that map every byte to one character on its own, whatever comes before or after.
bool isSingleByteName(const QByteArray &encoding) {
    static const QRegularExpression names(
        QStringLiteral("^(windows-?12[0-9][0-9]|cp-?12[0-9][0-9]|iso[-_ ]?8859-[0-9]+|"
                       "latin-?[0-9]+|koi8-[ru]|us-ascii|ascii)$"),
        QRegularExpression::CaseInsensitiveOption);
    return names.match(QString::fromLatin1(encoding)).hasMatch();
}

// The number of bytes below 0x80 at the start of text, eight at a time where it can.
qsizetype asciiRun(const unsigned char *text, qsizetype size) {
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, text + i, sizeof word);
        if (word & 0x8080808080808080ULL)
            break;
    }
    while (i < size && text[i] < 0x80)
        ++i;
    return i;
}

} // namespace

Utf8Transcoder::Utf8Transcoder(const QByteArray &encoding)
    : m_encoding(encoding) {
    m_singleByte = isSingleByteName(encoding) && buildTable();
}

// Fills the table with what the decoder makes of each byte alone, and keeps it only when the
// decoder makes the same of all 256 bytes in one text and leaves ASCII as it is.
bool Utf8Transcoder::buildTable() {
    QStringDecoder decoder(m_encoding.constData());
    if (!decoder.isValid())
        return false;
    QByteArray allBytes(256, Qt::Uninitialized);
    QString oneByOne;
    for (int byte = 0; byte < 256; ++byte) {
        allBytes[byte] = char(byte);
        decoder.resetState();
        const QString character = decoder.decode(QByteArrayView(allBytes.constData() + byte, 1));
        const QByteArray utf8 = character.toUtf8();
        if (character.isEmpty() || utf8.size() > 4)
            return false;
        if (byte < 0x80 && utf8 != QByteArrayView(allBytes.constData() + byte, 1))
            return false;
        m_table[size_t(byte)][0] = char(utf8.size());
        std::memcpy(m_table[size_t(byte)].data() + 1, utf8.constData(), size_t(utf8.size()));
        oneByOne += character;
    }
    decoder.resetState();
    return decoder.decode(allBytes) == oneByOne;
}

QByteArray Utf8Transcoder::toUtf8(QByteArrayView text) const {
    if (m_singleByte)
        return throughTable(text);
    QStringDecoder decoder(m_encoding.constData());
    const QString decoded = decoder.decode(text);
    return decoded.toUtf8();
}

QByteArray Utf8Transcoder::throughTable(QByteArrayView text) const {
    // ASCII stands for itself: runs of it are counted and copied whole.
    const auto *in = reinterpret_cast<const unsigned char *>(text.data());
    const qsizetype size = text.size();
    qsizetype outSize = 0;
    for (qsizetype i = 0; i < size;) {
        const qsizetype run = asciiRun(in + i, size - i);
        outSize += run;
        i += run;
        if (i < size)
            outSize += m_table[in[i++]][0];
    }
    QByteArray result(outSize, Qt::Uninitialized);
    char *out = result.data();
    for (qsizetype i = 0; i < size;) {
        const qsizetype run = asciiRun(in + i, size - i);
        std::memcpy(out, in + i, size_t(run));
        out += run;
        i += run;
        if (i < size) {
            const std::array<char, 5> &entry = m_table[in[i++]];
            std::memcpy(out, entry.data() + 1, size_t(entry[0]));
            out += entry[0];
        }
    }
    return result;
}
