#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <array>

// Converts text of a named 8-bit encoding to UTF-8 with the result QStringDecoder gives, but
// without a UTF-16 copy in between: a single-byte code page (windows-1252, the ISO-8859 family
// and the like) goes through a table of the 256 bytes' UTF-8 forms made with QStringDecoder.
// Any other encoding goes through QString.
class Utf8Transcoder {
public:
    // encoding must be one that QStringDecoder knows.
    explicit Utf8Transcoder(const QByteArray &encoding);

    QByteArray toUtf8(QByteArrayView text) const;
    // True when the table is used.
    bool isSingleByte() const { return m_singleByte; }

private:
    bool buildTable();
    QByteArray throughTable(QByteArrayView text) const;

    QByteArray m_encoding;
    bool m_singleByte = false;
    // The UTF-8 form of every byte: its length, then up to four bytes.
    std::array<std::array<char, 5>, 256> m_table{};
};
