#pragma once

#include <optional>
#include <string>
#include <string_view>

// Conversion between UTF-8 (files, command line, log) and windows-1252, the code page of
// account names, passwords and site names on the wire.
class Windows1252 {
public:
    // The windows-1252 bytes of a UTF-8 text; nothing when the text is not valid UTF-8 or
    // holds a character that windows-1252 cannot represent.
    static std::optional<std::string> fromUtf8(std::string_view utf8);
    // The UTF-8 form of windows-1252 bytes; a byte without a character becomes U+FFFD.
    static std::string toUtf8(std::string_view bytes);
};
