// The response header reader alone: a body is parsed into the response document and its
// fields are read as the main window reads a response's header. Properties: a body the
// document refuses leaves it empty, one it takes has exactly one document element; the header
// is the first "header" element; a field reads as the documented rule says (its text, the
// empty text when missing and optional, refused when missing and required or when its content
// is not one text), and the same as text and as bytes.

#include "FuzzCheck.h"
#include "ResponseRules.h"
#include "response/XmlDocument.h"
#include "response/XmlDocumentError.h"
#include "response/XmlFields.h"

#include <QString>
#include <cstddef>
#include <cstdint>

namespace {

using Presence = XmlFields::Presence;

// The names the program reads, and a few it does not.
constexpr const char *fieldNames[] = {"action", "eid",  "msg",    "sessionid", "sites",
                                      "name",   "val0", "header", "body"};

void checkField(XmlNode parent, const char *name) {
    const XmlNode element = firstElementNamed(parent, name);
    fuzzRequire(XmlFields::childElement(parent, name) == element,
                "a field is the first child element of its name");
    const std::optional<QByteArrayView> expected =
        element ? documentedFieldText(element) : std::optional<QByteArrayView>(QByteArrayView());
    for (const Presence presence : {Presence::Optional, Presence::Required}) {
        const bool refused = !expected || (!element && presence == Presence::Required);
        try {
            const QByteArrayView bytes = XmlFields::fieldUtf8(parent, name, presence);
            fuzzRequire(!refused && bytes == *expected, "a field reads as the rule says",
                        [&] { return QString::fromLatin1(name); });
            fuzzRequire(XmlFields::fieldText(parent, name, presence) == QString::fromUtf8(bytes),
                        "a field reads the same as text and as bytes");
        } catch (const XmlDocumentError &) {
            fuzzRequire(refused, "a field is refused only as the rule says",
                        [&] { return QString::fromLatin1(name); });
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));

    XmlDocument document;
    document.setActive(true);
    if (!readResponse(document, body))
        return 0;
    int elements = 0;
    for (XmlNode node = document.document().firstChild(); node; node = node.nextSibling())
        elements += node.isElement() ? 1 : 0;
    fuzzRequire(elements == 1 && document.documentElement(), "a document has one document element");

    const XmlNode root = document.documentElement();
    const XmlNode expectedHeader = firstElementNamed(root, "header");
    try {
        fuzzRequire(XmlFields::header(document) == expectedHeader && expectedHeader,
                    "the header is the first header element");
    } catch (const XmlDocumentError &) {
        fuzzRequire(!expectedHeader, "only a document without a header element has no header");
    }
    bool emptyRefused = false;
    try {
        XmlFields::header(XmlNode());
    } catch (const XmlDocumentError &) {
        emptyRefused = true;
    }
    fuzzRequire(emptyRefused, "an empty document has no header");

    // The header's fields, and the same rule one level up and in the first site.
    const XmlNode site = firstElementNamed(firstElementNamed(root, "body"), "site");
    for (const XmlNode parent : {expectedHeader, root, site})
        for (const char *name : fieldNames)
            checkField(parent, name);

    document.setActive(false);
    fuzzRequire(!document.isActive() && !document.hasNodes(), "a deactivated document is empty");
    return 0;
}
