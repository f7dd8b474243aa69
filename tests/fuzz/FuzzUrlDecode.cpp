// Site-name decoding. UrlDecode follows its rule (checked against a plain restatement of it),
// reads back every byte string written as "%XX" escapes, and reads back what the reference
// service writes for a site name; on text, the name shown is the one the service has.

#include "BuildConfig.h"
#include "FuzzCheck.h"
#include "PercentEncoding.h"
#include "core/CodePageText.h"
#include "report/UrlDecode.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The decoding rule, read literally: "+" is a blank first; "%" takes the next two characters
// (or what remains) and stands for their byte when they are all hex digits and spell 1 to 255;
// otherwise "%" and what it took are dropped.
QByteArray decodedByTheRule(const QByteArray &text) {
    QByteArray plain = text;
    plain.replace('+', ' ');
    QByteArray out;
    for (qsizetype i = 0; i < plain.size();) {
        const char c = plain.at(i++);
        if (c != '%') {
            out += c;
            continue;
        }
        const QByteArray taken = plain.mid(i, 2);
        i += taken.size();
        if (taken.isEmpty() || !std::all_of(taken.begin(), taken.end(), isHexDigit))
            continue;
        const int value = taken.toInt(nullptr, 16);
        if (value >= 1 && value <= 255)
            out += char(value);
    }
    return out;
}

QByteArray escapedEveryByte(const QByteArray &bytes) {
    QByteArray out;
    for (const char c : bytes)
        out += '%' + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));

    const QByteArray decoded = UrlDecode(input);
    fuzzRequire(decoded == decodedByTheRule(input), "UrlDecode follows its rule",
                [&] { return fuzzShow(input) + QStringLiteral(" gave ") + fuzzShow(decoded); });

    // Names hold no NUL: the rule cannot spell it.
    QByteArray name = input;
    name.replace('\0', "");
    fuzzRequire(UrlDecode(escapedEveryByte(name)) == name, "every byte escaped reads back",
                [&] { return fuzzShow(name); });
    const QByteArray wire = QByteArray::fromStdString(
        PercentEncoding::encodeSiteName(std::string_view(name.constData(), size_t(name.size()))));
    fuzzRequire(UrlDecode(wire) == name, "a name the service writes reads back",
                [&] { return fuzzShow(name) + QStringLiteral(" written as ") + fuzzShow(wire); });

    // On text: the service's name bytes are in the service's code page.
    CodePageText codePage(BuildConfig::ServiceCodePage);
    UrlTextDecoder names(BuildConfig::ServiceCodePage);
    const QString shown = names.decode(QString::fromLatin1(wire));
    fuzzRequire(shown == codePage.toText(name), "the tree shows the name the service has",
                [&] { return fuzzShow(name) + QStringLiteral(" shown as ") + fuzzShow(shown); });
    fuzzRequire(UrlTextDecoder("no-such-code-page").decode(QString::fromLatin1(wire)) ==
                    QString::fromLatin1(name),
                "an unknown code page reads as ISO-8859-1");

    // Text without escapes only passes through the code page.
    const QString text = QString::fromUtf8(input);
    if (!text.contains(u'%') && !text.contains(u'+'))
        fuzzRequire(names.decode(text) == codePage.toText(codePage.toBytes(text)),
                    "text without escapes is left as it is", [&] { return fuzzShow(text); });
    else
        names.decode(text);
    return 0;
}
