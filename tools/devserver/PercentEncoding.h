#pragma once

#include <optional>
#include <string>
#include <string_view>

// The two percent encodings of the protocol.
class PercentEncoding {
public:
    // Decodes the form field values of a request: every "%" must be followed by two
    // hexadecimal digits; "+" stays a plus sign (the client sends a blank as %20 and a plus
    // sign as %2B). Nothing when an escape is incomplete or not hexadecimal.
    static std::optional<std::string> decodeField(std::string_view text);

    // Encodes the bytes of a site name for the report, the way the client's site-name
    // decoding reads it back: a blank becomes "+", letters, digits and "-._~" stay as they
    // are, every other byte becomes "%" and two upper-case hexadecimal digits. The result is
    // plain ASCII with no character that needs escaping in XML.
    static std::string encodeSiteName(std::string_view bytes);
};
