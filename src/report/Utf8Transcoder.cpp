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

} // namespace

Utf8Transcoder::Utf8Transcoder(const QByteArray &encoding)
    : m_encoding(encoding) {
    m_singleByte = isSingleByteName(encoding) && buildTable();
}

// Fills the table with what the decoder makes of each byte alone, and keeps it only when the
// decoder makes the same of all 256 bytes in one text.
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
    const auto *in = reinterpret_cast<const unsigned char *>(text.data());
    const qsizetype size = text.size();
    qsizetype outSize = 0;
    for (qsizetype i = 0; i < size; ++i)
        outSize += m_table[in[i]][0];
    QByteArray result(outSize, Qt::Uninitialized);
    char *out = result.data();
    for (qsizetype i = 0; i < size; ++i) {
        const std::array<char, 5> &entry = m_table[in[i]];
        const int length = entry[0];
        if (length == 1) {
            *out++ = entry[1];
            continue;
        }
        std::memcpy(out, entry.data() + 1, size_t(length));
        out += length;
    }
    return result;
}
