/*
 * Converts text between UTF-8 and windows-1252 with iconv. Each call opens its own converter, so
 * calls share no conversion state, and convert() does the work for both directions. They differ on
 * bad input: fromUtf8() gives up with nullopt, while toUtf8() puts in a replacement and goes on.
 */
#include "Windows1252.h"

#include <cerrno>
#include <iconv.h>
#include <memory>

namespace {

struct IconvCloser {
    void operator()(void *cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using Converter = std::unique_ptr<void, IconvCloser>;

Converter openConverter(const char *to, const char *from) {
    iconv_t cd = iconv_open(to, from);
    // iconv_open signals failure with -1, not null; returning null instead keeps iconv_close away
    // from an invalid handle.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return nullptr;
    return Converter(cd);
}

// Converts one run of input; returns false at an invalid or unconvertible sequence and leaves
// `in` at that sequence.
bool convert(iconv_t cd, const char *&in, size_t &inLeft, std::string &out) {
    while (inLeft > 0) {
        char buffer[256];
        char *outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t rc = iconv(cd, const_cast<char **>(&in), &inLeft, &outPtr, &outLeft);
        out.append(buffer, outPtr);
        // E2BIG only means that the buffer is full; its content was appended above, so the loop
        // goes on.
        if (rc == static_cast<size_t>(-1) && errno != E2BIG)
            return false;
    }
    return true;
}

} // namespace

std::optional<std::string> Windows1252::fromUtf8(std::string_view utf8) {
    Converter cd = openConverter("WINDOWS-1252", "UTF-8");
    if (!cd)
        return std::nullopt;
    std::string out;
    const char *in = utf8.data();
    size_t inLeft = utf8.size();
    if (!convert(static_cast<iconv_t>(cd.get()), in, inLeft, out))
        return std::nullopt;
    return out;
}

std::string Windows1252::toUtf8(std::string_view bytes) {
    Converter cd = openConverter("UTF-8", "WINDOWS-1252");
    std::string out;
    if (!cd)
        return out;
    const char *in = bytes.data();
    size_t inLeft = bytes.size();
    while (!convert(static_cast<iconv_t>(cd.get()), in, inLeft, out)) {
        // The UTF-8 bytes of U+FFFD. Skipping one byte drops exactly one windows-1252 character,
        // and without it the loop would stop at the same byte forever.
        out += "\xEF\xBF\xBD";
        ++in;
        --inLeft;
    }
    return out;
}
