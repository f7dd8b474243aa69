// The response document's reader against pugixml, an independent XML reader, on the same
// UTF-8 text. pugixml reads with the options the program used to give it: comments and
// processing instructions kept, text an element begins with held as its value.
//
// Properties: a text the program reads, pugixml reads too, with one document element, and
// both give the same nodes (kind, name, value, order, nesting). The program may refuse more
// than pugixml does: XML it does not take (a NUL character, text outside the document element,
// a reference to a character XML does not allow, "<" in an attribute value, an internal
// document type subset, an XML declaration other than at the start, attributes not apart).
// A text the program refuses leaves its document empty (readResponse).

#include "FuzzCheck.h"
#include "ResponseRules.h"
#include "report/XmlDocument.h"
#include "report/XmlDocumentError.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <pugixml.hpp>
#include <utility>
#include <vector>

namespace {

XmlNode::Kind kindOf(pugi::xml_node_type type) {
    switch (type) {
    case pugi::node_document:
        return XmlNode::Kind::Document;
    case pugi::node_element:
        return XmlNode::Kind::Element;
    case pugi::node_pcdata:
        return XmlNode::Kind::Text;
    case pugi::node_cdata:
        return XmlNode::Kind::CData;
    case pugi::node_comment:
        return XmlNode::Kind::Comment;
    case pugi::node_pi:
        return XmlNode::Kind::ProcessingInstruction;
    default:
        fuzzFailure("pugixml gives only the node kinds asked for", QString::number(int(type)));
    }
}

QString describe(const pugi::xml_node expected, XmlNode found) {
    return QStringLiteral("expected kind %1 name \"%2\" value \"%3\", found kind %4 name \"%5\" "
                          "value \"%6\"")
        .arg(int(kindOf(expected.type())))
        .arg(fuzzShow(QByteArray(expected.name())), fuzzShow(QByteArray(expected.value())))
        .arg(int(found.kind()))
        .arg(fuzzShow(found.name().toByteArray()), fuzzShow(found.value().toByteArray()));
}

// Walks both trees side by side.
void compareTrees(pugi::xml_node expectedRoot, XmlNode foundRoot) {
    std::vector<std::pair<pugi::xml_node, XmlNode>> pending{{expectedRoot, foundRoot}};
    while (!pending.empty()) {
        const pugi::xml_node expected = pending.back().first;
        const XmlNode found = pending.back().second;
        pending.pop_back();
        fuzzRequire(kindOf(expected.type()) == found.kind() &&
                        QByteArrayView(expected.name()) == found.name() &&
                        QByteArrayView(expected.value()) == found.value(),
                    "a node reads as pugixml reads it", [&] { return describe(expected, found); });
        pugi::xml_node expectedChild = expected.first_child();
        XmlNode foundChild = found.firstChild();
        for (; expectedChild && foundChild;
             expectedChild = expectedChild.next_sibling(), foundChild = foundChild.nextSibling())
            pending.emplace_back(expectedChild, foundChild);
        fuzzRequire(!expectedChild && !foundChild, "a node has the children pugixml gives it",
                    [&] { return describe(expected, found); });
    }
}

int documentElements(const pugi::xml_document &document) {
    int elements = 0;
    for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling())
        elements += node.type() == pugi::node_element ? 1 : 0;
    return elements;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // Without a declaration naming another encoding, the program reads the body as UTF-8, as
    // it stands.
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    qsizetype markLength = 0;
    try {
        if (XmlDocument::detectEncoding(body, &markLength) != "UTF-8")
            return 0;
    } catch (const XmlDocumentError &) {
        return 0;
    }
    const QByteArray text = body.sliced(markLength);

    XmlDocument document;
    const bool read = readResponse(document, body);

    pugi::xml_document expected;
    const unsigned options =
        pugi::parse_default | pugi::parse_comments | pugi::parse_pi | pugi::parse_embed_pcdata;
    const bool expectedRead =
        expected.load_buffer(text.constData(), size_t(text.size()), options, pugi::encoding_utf8) &&
        documentElements(expected) == 1;
    if (!read)
        return 0;
    fuzzRequire(expectedRead, "a text the program reads, pugixml reads too");
    compareTrees(expected, document.document());
    return 0;
}
