#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

// True when every byte is ASCII.
inline bool isAscii(QByteArrayView bytes) {
    bool ascii = true;
    for (const char byte : bytes)
        ascii &= static_cast<unsigned char>(byte) < 0x80;
    return ascii;
}

// UTF-8 bytes of the settings file as text, exactly: unlike QString::fromUtf8, a leading U+FEFF
// is a character of the text and stays. (Only the file itself may start with a byte-order
// mark, and the reader skips that one.) Bytes that are not UTF-8 become replacement characters.
inline QString utf8Text(QByteArrayView bytes) {
    // Most names and values are ASCII, which needs no decoder.
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    // Stateless: an incomplete sequence at the end becomes replacement characters too, rather
    // than being kept back for more bytes that never come.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom |
                                                     QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}
