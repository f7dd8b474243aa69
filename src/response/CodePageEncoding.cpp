#include "response/CodePageEncoding.h"

#include <QString>
#include <QStringDecoder>
#include <algorithm>

namespace {

// The one character a decoded byte gives; -1 for an undefined byte, 0 when the byte did not
// decode to exactly one character.
int characterOf(const QString &decoded) {
    if (decoded.size() == 1) {
        const char16_t unit = decoded.at(0).unicode();
        if (unit == 0xFFFD)
            return -1;
        return QChar::isSurrogate(unit) ? 0 : int(unit);
    }
    if (decoded.size() == 2 && decoded.at(0).isHighSurrogate() && decoded.at(1).isLowSurrogate())
        return int(QChar::surrogateToUcs4(decoded.at(0), decoded.at(1)));
    return 0;
}

} // namespace

std::optional<CodePageEncoding::Table> CodePageEncoding::table(const char *name) {
    QStringDecoder decoder(name);
    if (!decoder.isValid())
        return std::nullopt;
    Table table{};
    QByteArray allBytes(256, Qt::Uninitialized);
    QString oneByOne;
    for (int byte = 0; byte < 256; ++byte) {
        allBytes[byte] = char(byte);
        decoder.resetState();
        const QString decoded = decoder.decode(QByteArrayView(allBytes.constData() + byte, 1));
        const int character = characterOf(decoded);
        if (character == 0 && byte != 0)
            return std::nullopt;
        // ASCII must stand for itself, or markup would not read as markup.
        if (byte < 0x80 && character != byte)
            return std::nullopt;
        table[size_t(byte)] = character;
        oneByOne += decoded;
    }
    // A code page whose bytes decode differently in company (a multi-byte or stateful one)
    // cannot be read byte by byte.
    decoder.resetState();
    if (decoder.decode(allBytes) != oneByOne)
        return std::nullopt;
    return table;
}

int XMLCALL CodePageEncoding::unknownEncoding(void *, const XML_Char *name, XML_Encoding *info) {
    const std::optional<Table> codePage = table(name);
    if (!codePage)
        return XML_STATUS_ERROR;
    std::copy(codePage->begin(), codePage->end(), info->map);
    info->data = nullptr;
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
}
