#pragma once

#include <expat.h>

#include <array>
#include <optional>

// The table an XML reader needs to read a single-byte code page it does not know itself
// (windows-1252 and the other windows-125x, the ISO-8859 family, KOI8 and the like): the
// character each of the 256 bytes stands for, as the system's text codecs decode it, or -1
// for a byte the code page leaves undefined.
class CodePageEncoding {
public:
    using Table = std::array<int, 256>;

    // The table of the code page named name; nothing when the codecs do not know the name,
    // or the code page is not one byte per character with ASCII standing for itself.
    static std::optional<Table> table(const char *name);

    // expat's handler of an encoding it does not know (XML_SetUnknownEncodingHandler): the
    // table of the code page named name, or a refusal of the document.
    static int XMLCALL unknownEncoding(void *, const XML_Char *name, XML_Encoding *info);
};
