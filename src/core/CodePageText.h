#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringView>

// Text in an 8-bit code page and back; the one rule for every 8-bit text the program makes
// (account fields on the wire, site names around their decoding).
//
// A character the code page lacks becomes "?", one per character (a surrogate pair counts as
// one). Each such character is converted on its own and kept only when it converts back to
// itself: converters otherwise put their own substitute byte (0x1A) or a look-alike in its
// place. An unknown code page falls back to ISO-8859-1. Made once for many texts: opening a
// code page's converters is costly.
class CodePageText {
public:
    explicit CodePageText(const char *codePage)
        : m_encoder(codePage)
        , m_decoder(codePage) {
        if (!m_encoder.isValid() || !m_decoder.isValid()) {
            m_encoder = QStringEncoder(QStringConverter::Latin1);
            m_decoder = QStringDecoder(QStringConverter::Latin1);
            m_fellBack = true;
        }
    }

    // True when the code page was unknown and ISO-8859-1 stands in for it.
    bool fellBack() const { return m_fellBack; }

    QByteArray toBytes(QStringView text) {
        // Most texts convert whole, one byte per character and back to themselves.
        const QByteArray whole = encode(text);
        if (whole.size() == text.size() && toText(whole) == text)
            return whole;

        QByteArray out;
        out.reserve(text.size());
        for (qsizetype i = 0; i < text.size();) {
            qsizetype length = 1;
            if (text.at(i).isHighSurrogate() && i + 1 < text.size() &&
                text.at(i + 1).isLowSurrogate())
                length = 2;
            const QStringView character = text.mid(i, length);
            i += length;
            const QByteArray bytes = encode(character);
            out += bytes.size() == 1 && toText(bytes) == character ? bytes : QByteArray("?");
        }
        return out;
    }

    QString toText(const QByteArray &bytes) {
        m_decoder.resetState();
        return m_decoder.decode(bytes);
    }

private:
    QByteArray encode(QStringView text) {
        m_encoder.resetState();
        return m_encoder.encode(text);
    }

    QStringEncoder m_encoder;
    QStringDecoder m_decoder;
    bool m_fellBack = false;
};
