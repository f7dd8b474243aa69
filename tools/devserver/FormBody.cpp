/*
 * Splits a request body at "&" and each piece at its first "=", decodes the value, and keeps the
 * pairs in the order they came. Lookups compare the name byte for byte. The first bad piece ends
 * parsing with a FormBodyError, so a half-read form is never returned.
 */
#include "FormBody.h"

#include "PercentEncoding.h"

#include <algorithm>

namespace {

// A field name as it may appear in a message: printable ASCII only, and not too long.
std::string printableName(std::string_view name) {
    // Only the first 40 bytes are kept, and a quotation mark also becomes "?", because the
    // messages put the name in quotation marks.
    std::string out;
    for (const char c : name.substr(0, 40))
        out += (c >= 0x20 && c < 0x7F && c != '"') ? c : '?';
    return out;
}

} // namespace

FormBody FormBody::parse(std::string_view body) {
    FormBody form;
    size_t start = 0;
    // With start equal to the size, the last piece is empty and skipped; start then moves past the
    // size and the loop ends.
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string_view::npos)
            end = body.size();
        const std::string_view piece = body.substr(start, end - start);
        start = end + 1;
        if (piece.empty())
            continue;
        // Only the first "=" separates, so "a=b=c" is the field "a" with the value "b=c".
        const size_t eq = piece.find('=');
        if (eq == std::string_view::npos)
            throw FormBodyError("Malformed request: \"" + printableName(piece) +
                                "\" is not a name=value pair.");
        const std::string name(piece.substr(0, eq));
        if (form.value(name))
            throw FormBodyError("Malformed request: field \"" + printableName(name) +
                                "\" is given twice.");
        std::optional<std::string> value = PercentEncoding::decodeField(piece.substr(eq + 1));
        if (!value)
            throw FormBodyError("Malformed request: bad percent-encoding in field \"" +
                                printableName(name) + "\".");
        form.m_fields.emplace_back(name, std::move(*value));
    }
    if (form.m_fields.empty())
        throw FormBodyError("Malformed request: the body holds no fields.");
    return form;
}

std::optional<std::string> FormBody::value(std::string_view name) const {
    const auto it = std::find_if(m_fields.begin(), m_fields.end(),
                                 [name](const auto &field) { return field.first == name; });
    if (it == m_fields.end())
        return std::nullopt;
    return it->second;
}

// Returns a reference into this form, valid only as long as the form lives, whereas value hands
// out a copy.
const std::string &FormBody::required(std::string_view name) const {
    const auto it = std::find_if(m_fields.begin(), m_fields.end(),
                                 [name](const auto &field) { return field.first == name; });
    if (it == m_fields.end())
        throw FormBodyError("Malformed request: missing field \"" + printableName(name) + "\".");
    return it->second;
}
