#pragma once

#include "core/CodePageText.h"

#include <QByteArray>
#include <QString>

// Decodes a site name as the service sends it, on 8-bit text: every "+" becomes a blank
// first; then a "%" takes the next two characters (or as many as remain) and stands for the
// byte they spell in hexadecimal when all of them are hex digits and the value is 1 to 255.
// Anything it cannot decode is dropped together with its "%".
QByteArray UrlDecode(const QByteArray &text);

// UrlDecode on text converted to an 8-bit code page (a character the code page lacks becomes
// "?"), and the result converted back with the same code page. Made once for many names:
// opening a code page's converters is costly.
class UrlTextDecoder {
public:
    // An unknown code page falls back to ISO-8859-1.
    explicit UrlTextDecoder(const char *codePage);

    QString decode(const QString &text);

private:
    CodePageText m_codePage;
};
