// The response document's reader against expat's own event stream on the same bytes.
//
// A plain expat pass (the same code-page tables, no limits, nothing refused of its own) records
// what it reports; the documented rules turn that into the nodes the document must hold: text
// made only of white space dropped, the text an element begins with held as its value, CDATA
// sections kept even when empty. Properties:
// - a body the document accepts, expat accepts too, without an entity declaration, a reference
//   to an undeclared entity or nesting past the reader's depth limit;
// - an accepted body gives exactly the nodes the event stream gives (kind, name, value, order,
//   nesting), read whole and read in pieces of any size;
// - a body the document refuses leaves it empty (readResponse), whole and in pieces;
// - a body expat accepts is refused only for one of the reader's own reasons above.

#include "FuzzCheck.h"
#include "ResponseRules.h"
#include "response/CodePageEncoding.h"
#include "response/ExpatReader.h"
#include "response/XmlDocument.h"
#include "response/XmlDocumentError.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <expat.h>
#include <memory>
#include <vector>

namespace {

using Kind = XmlNode::Kind;

// A node as the event stream gives it.
struct EventNode {
    Kind kind;
    QByteArray name;
    QByteArray value;
    std::vector<std::unique_ptr<EventNode>> children;
};

// Builds the nodes of the documented rules from expat's events.
class EventStream {
public:
    EventStream() {
        m_open.push_back(&m_document);
        XML_SetUserData(m_parser, this);
        XML_SetElementHandler(m_parser, &EventStream::onStart, &EventStream::onEnd);
        XML_SetCharacterDataHandler(m_parser, &EventStream::onText);
        XML_SetCdataSectionHandler(m_parser, &EventStream::onCdataStart, &EventStream::onCdataEnd);
        XML_SetCommentHandler(m_parser, &EventStream::onComment);
        XML_SetProcessingInstructionHandler(m_parser, &EventStream::onPi);
        XML_SetEntityDeclHandler(m_parser, &EventStream::onEntityDeclaration);
        XML_SetSkippedEntityHandler(m_parser, &EventStream::onSkippedEntity);
        XML_SetUnknownEncodingHandler(m_parser, &CodePageEncoding::unknownEncoding, nullptr);
    }
    ~EventStream() { XML_ParserFree(m_parser); }

    bool parse(const QByteArray &body) {
        return XML_Parse(m_parser, body.constData(), int(body.size()), XML_TRUE) == XML_STATUS_OK;
    }

    // What the reader refuses of its own.
    bool hasReaderOnlyRefusal() const { return m_entities || m_tooDeep; }
    const EventNode &document() const { return m_document; }

private:
    static EventStream &of(void *userData) { return *static_cast<EventStream *>(userData); }

    static void XMLCALL onStart(void *userData, const XML_Char *name, const XML_Char **) {
        EventStream &s = of(userData);
        s.endText();
        if (int(s.m_open.size()) > ExpatReader::MaxDepth) {
            s.m_tooDeep = true;
            XML_StopParser(s.m_parser, XML_FALSE); // keeps the nodes' nesting shallow
            return;
        }
        s.m_open.push_back(s.add(Kind::Element, name, {}));
    }
    static void XMLCALL onEnd(void *userData, const XML_Char *) {
        EventStream &s = of(userData);
        if (s.m_tooDeep)
            return;
        s.endText();
        s.m_open.pop_back();
    }
    static void XMLCALL onText(void *userData, const XML_Char *text, int length) {
        of(userData).m_text.append(text, length);
        of(userData).m_inText = true;
    }
    static void XMLCALL onCdataStart(void *userData) {
        of(userData).endText();
        of(userData).m_inCdata = true;
    }
    static void XMLCALL onCdataEnd(void *userData) {
        EventStream &s = of(userData);
        s.add(Kind::CData, {}, s.m_text);
        s.m_text.clear();
        s.m_inText = false;
        s.m_inCdata = false;
    }
    static void XMLCALL onComment(void *userData, const XML_Char *data) {
        of(userData).endText();
        of(userData).add(Kind::Comment, {}, data);
    }
    static void XMLCALL onPi(void *userData, const XML_Char *target, const XML_Char *data) {
        of(userData).endText();
        of(userData).add(Kind::ProcessingInstruction, target, data);
    }
    static void XMLCALL onEntityDeclaration(void *userData, const XML_Char *, int, const XML_Char *,
                                            int, const XML_Char *, const XML_Char *,
                                            const XML_Char *, const XML_Char *) {
        of(userData).m_entities = true;
    }
    static void XMLCALL onSkippedEntity(void *userData, const XML_Char *, int) {
        of(userData).m_entities = true;
    }
    EventNode *add(Kind kind, const QByteArray &name, const QByteArray &value) {
        EventNode *parent = m_open.back();
        parent->children.push_back(std::make_unique<EventNode>(EventNode{kind, name, value, {}}));
        return parent->children.back().get();
    }

    void endText() {
        if (!m_inText || m_inCdata)
            return;
        const QByteArray text = std::exchange(m_text, {});
        m_inText = false;
        const bool blank = std::all_of(text.begin(), text.end(), [](char c) {
            return c == ' ' || c == '\t' || c == '\n' || c == '\r';
        });
        if (blank)
            return;
        EventNode *parent = m_open.back();
        if (parent->kind == Kind::Element && parent->children.empty())
            parent->value = text;
        else
            add(Kind::Text, {}, text);
    }

    XML_Parser m_parser = XML_ParserCreate(nullptr);
    EventNode m_document{Kind::Document, {}, {}, {}};
    std::vector<EventNode *> m_open;
    QByteArray m_text;
    bool m_inText = false;
    bool m_inCdata = false;
    bool m_entities = false;
    bool m_tooDeep = false;
};

QString describe(const EventNode &expected, XmlNode found) {
    return QStringLiteral("expected kind %1 name \"%2\" value \"%3\", found kind %4 name \"%5\" "
                          "value \"%6\"")
        .arg(int(expected.kind))
        .arg(fuzzShow(expected.name), fuzzShow(expected.value))
        .arg(int(found.kind()))
        .arg(fuzzShow(found.name().toByteArray()), fuzzShow(found.value().toByteArray()));
}

// Walks both trees side by side, without recursion.
void compareTrees(const EventNode &expectedRoot, XmlNode foundRoot) {
    std::vector<std::pair<const EventNode *, XmlNode>> pending{{&expectedRoot, foundRoot}};
    while (!pending.empty()) {
        const EventNode *expected = pending.back().first;
        const XmlNode found = pending.back().second;
        pending.pop_back();
        fuzzRequire(found && expected->kind == found.kind() && expected->name == found.name() &&
                        expected->value == found.value(),
                    "a node reads as expat's events give it",
                    [&] { return describe(*expected, found); });
        XmlNode foundChild = found.firstChild();
        for (const auto &child : expected->children) {
            fuzzRequire(bool(foundChild), "a node has the children expat's events give it",
                        [&] { return describe(*expected, found); });
            pending.emplace_back(child.get(), foundChild);
            foundChild = foundChild.nextSibling();
        }
        fuzzRequire(!foundChild, "a node has no children beyond expat's events",
                    [&] { return describe(*expected, found); });
    }
}

// The whole table on one line, to compare two readings of one body.
QString dump(XmlNode node) {
    QString line = QString::number(int(node.kind())) + u' ' + QString::fromUtf8(node.name()) +
                   u'=' + QString::fromUtf8(node.value());
    QStringList children;
    for (XmlNode child = node.firstChild(); child; child = child.nextSibling())
        children << dump(child);
    return line + u'{' + children.join(u',') + u'}';
}

// The body fed in pieces of a size the body itself picks, as a network would cut it.
bool readInPieces(XmlDocument &document, const QByteArray &body) {
    const qsizetype pieceSize = body.isEmpty() ? 1 : 1 + quint8(body.back()) % 64;
    document.beginLoad();
    for (qsizetype at = 0; at < body.size(); at += pieceSize)
        document.feed(QByteArrayView(body).sliced(at, qMin(pieceSize, body.size() - at)));
    try {
        document.finishLoad();
        return true;
    } catch (const XmlDocumentError &) {
        fuzzRequire(!document.hasNodes() && !document.document(),
                    "a body refused in pieces leaves the document empty");
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));

    XmlDocument document;
    const bool read = readResponse(document, body);
    EventStream events;
    const bool expatRead = events.parse(body);

    if (read) {
        fuzzRequire(expatRead && !events.hasReaderOnlyRefusal(),
                    "a body the document reads, expat reads too, and it needs nothing refused");
        compareTrees(events.document(), document.document());
    } else if (expatRead) {
        fuzzRequire(events.hasReaderOnlyRefusal(),
                    "a body expat reads is refused only for the reader's own reasons");
    }

    XmlDocument inPieces;
    const bool readPieces = readInPieces(inPieces, body);
    fuzzRequire(readPieces == read, "a body is read in pieces as it is read whole");
    if (read && readPieces)
        fuzzRequire(dump(inPieces.document()) == dump(document.document()),
                    "a body read in pieces gives the nodes of the body read whole");
    return 0;
}
