/*
 * Turns expat's callbacks into a flat node table in one pass over the body. State::parse gathers
 * small pieces or hands large ones straight on, and expat answers with callbacks that append text
 * and nodes to the caller's XmlTree. Two things tie the callbacks together: the stack of open
 * nodes, which says where the next node hangs, and the current run of text, which has to be closed
 * by endText before anything else is appended. The first error is kept in m_error, after which
 * further input fails and callbacks change nothing.
 */
#include "response/ExpatReader.h"

#include "response/CodePageEncoding.h"
#include "response/XmlTree.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <expat.h>
#include <utility>
#include <vector>

namespace {

using Kind = XmlTree::Kind;

inline bool isBlank(char c) {
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

} // namespace

// expat holds this object's address as user data, so a State must stay where it was built; that is
// why it cannot be copied.
class ExpatReader::State {
public:
    explicit State(XmlTree &tree)
        : m_tree(tree)
        , m_parser(XML_ParserCreate(nullptr)) {
        m_tree.appendNode(Kind::Document);
        // The document node is index 0 and stays at the bottom of the stack, so m_open.back() is
        // valid outside the document element too.
        m_open.push_back(OpenNode{0, 0});
        if (!m_parser)
            throw std::bad_alloc();
        XML_SetUserData(m_parser, this);
        XML_SetElementHandler(m_parser, &State::onStart, &State::onEnd);
        XML_SetCharacterDataHandler(m_parser, &State::onText);
        XML_SetCdataSectionHandler(m_parser, &State::onCdataStart, &State::onCdataEnd);
        XML_SetCommentHandler(m_parser, &State::onComment);
        XML_SetProcessingInstructionHandler(m_parser, &State::onProcessingInstruction);
        XML_SetEntityDeclHandler(m_parser, &State::onEntityDeclaration);
        XML_SetSkippedEntityHandler(m_parser, &State::onSkippedEntity);
        XML_SetUnknownEncodingHandler(m_parser, &CodePageEncoding::unknownEncoding, nullptr);
        // With this setting expat does not read an external DTD subset or parameter entities.
        XML_SetParamEntityParsing(m_parser, XML_PARAM_ENTITY_PARSING_NEVER);
    }

    // Also ends the life of m_gatherBuffer, which is expat's memory and must not be freed here.
    ~State() { XML_ParserFree(m_parser); }
    State(const State &) = delete;
    State &operator=(const State &) = delete;

    bool parse(QByteArrayView piece, bool last) {
        if (refused())
            return false;
        // Counted before expat sees the piece, so a body of exactly MaxBodyBytes passes and one
        // byte more is refused.
        m_bodyBytes += piece.size();
        if (m_bodyBytes > MaxBodyBytes) {
            refuse(QStringLiteral("the document is larger than %1 bytes").arg(MaxBodyBytes));
            return false;
        }
        // Small pieces are gathered in expat's own buffer first: expat's cost per call, and
        // its copy of what a call leaves unfinished, would otherwise come with every piece.
        if (size_t(piece.size()) < GatheredBytes) {
            if (!gather(piece))
                return false;
            // Success may only mean that the bytes were stored: an error in them shows at a later
            // piece or at the end. Pieces of 40000 and 25536 bytes fill the 65536 exactly, so the
            // second one triggers the parse.
            return (!last && m_gathered < int(GatheredBytes)) || parseGathered(last);
        }
        // The gathered bytes come earlier in the body, so they must go to expat before this piece.
        return parseGathered(false) && parseNow(piece, last);
    }

    bool refused() const { return !m_error.isEmpty(); }

    const QString &error() const { return m_error; }

private:
    struct OpenNode {
        quint32 index;
        quint32 lastChild; // 0: none yet
    };

    static constexpr size_t GatheredBytes = 64 * 1024;

    bool gather(QByteArrayView piece) {
        if (piece.isEmpty())
            return true;
        // With 60000 bytes gathered, a piece of 10000 would make 70000, so the 60000 are parsed
        // first and the piece starts a new buffer. It fits there, because parse sends only pieces
        // below GatheredBytes here.
        if (m_gatherBuffer && m_gathered + piece.size() > qsizetype(GatheredBytes) &&
            !parseGathered(false))
            return false;
        if (!m_gatherBuffer) {
            m_gatherBuffer = static_cast<char *>(XML_GetBuffer(m_parser, int(GatheredBytes)));
            if (!m_gatherBuffer) {
                noteExpatError();
                return false;
            }
        }
        std::memcpy(m_gatherBuffer + m_gathered, piece.data(), size_t(piece.size()));
        m_gathered += int(piece.size());
        return true;
    }

    bool parseGathered(bool last) {
        // Nothing is gathered, but expat must still be told of the end, which takes a call with no
        // bytes.
        if (!m_gatherBuffer)
            return !last || parseNow({}, true);
        // The pointer is good only until expat parses again, so it is forgotten first and the next
        // gather asks for a new one. The count goes back to 0 with it.
        m_gatherBuffer = nullptr;
        if (XML_ParseBuffer(m_parser, std::exchange(m_gathered, 0), last ? XML_TRUE : XML_FALSE) !=
            XML_STATUS_OK) {
            noteExpatError();
            return false;
        }
        return true;
    }

    bool parseNow(QByteArrayView piece, bool last) {
        // expat takes an int length: a larger piece goes in parts.
        do {
            const auto part = int(std::min<qsizetype>(piece.size(), INT_MAX / 2));
            // Only the part that finishes the piece may carry the end mark; expat takes no input
            // after it. The loop tests at its end so that an empty last piece still makes one
            // call.
            const bool final = last && part == piece.size();
            if (XML_Parse(m_parser, piece.data(), part, final ? XML_TRUE : XML_FALSE) !=
                XML_STATUS_OK) {
                noteExpatError();
                return false;
            }
            piece = piece.sliced(part);
        } while (!piece.isEmpty());
        return true;
    }

    static State &of(void *userData) { return *static_cast<State *>(userData); }
    // The state, or null once the document is refused: expat may still report what was under
    // way when it stopped.
    static State *live(void *userData) {
        State &state = of(userData);
        return state.refused() ? nullptr : &state;
    }

    // ---- what expat reports ----

    static void XMLCALL onStart(void *userData, const XML_Char *name, const XML_Char **) {
        State *s = live(userData);
        if (!s)
            return;
        // Text before the tag belongs to the parent, so it is closed while the parent is still on
        // top of the stack.
        s->endText();
        // The stack also counts the document node: at size 256 there are 255 open elements and the
        // 256th may open, at size 257 the next one is refused.
        if (int(s->m_open.size()) > MaxDepth)
            return s->stop(QStringLiteral("elements are nested more than %1 deep").arg(MaxDepth));
        const quint32 index = s->append(Kind::Element);
        if (index == 0)
            return;
        s->m_tree.node(index).nameAt = s->m_tree.internName(name);
        s->m_open.push_back(OpenNode{index, 0});
    }

    static void XMLCALL onEnd(void *userData, const XML_Char *) {
        State *s = live(userData);
        if (!s)
            return;
        // Must come before the pop, or the element's last text would go to its parent.
        s->endText();
        s->m_open.pop_back();
    }

    static void XMLCALL onText(void *userData, const XML_Char *text, int length) {
        State *s = live(userData);
        if (!s)
            return;
        // expat may report one stretch of text in several calls, for instance around a reference
        // or a line end. The first call marks the start and later ones extend the run until
        // endText.
        if (!s->m_inText) {
            s->m_inText = true;
            s->m_textStart = s->m_tree.textSize();
            s->m_textBlank = true;
        }
        // One character that is not blank settles it for the whole run, so later parts are not
        // scanned.
        if (s->m_textBlank && !s->m_inCdata)
            s->m_textBlank = std::all_of(text, text + length, [](char c) { return isBlank(c); });
        s->m_tree.appendText(text, length);
        if (quint64(s->m_tree.textSize() - s->m_textStart) > XmlTree::MaxValueLength)
            s->stop(QStringLiteral("a text is longer than %1 bytes").arg(XmlTree::MaxValueLength));
    }

    static void XMLCALL onCdataStart(void *userData) {
        State *s = live(userData);
        if (!s)
            return;
        s->endText();
        s->m_inCdata = true;
        // Opens the run here so that onText only appends to it, and an empty section still has a
        // start. Text "a" followed by a section "b" gives the element the value "a" and a CData
        // child "b".
        s->m_inText = true;
        s->m_textStart = s->m_tree.textSize();
        s->m_textBlank = false;
    }

    static void XMLCALL onCdataEnd(void *userData) {
        State *s = live(userData);
        if (!s)
            return;
        s->m_inCdata = false;
        s->m_inText = false;
        // A CDATA section is a node even when empty or blank.
        s->appendValueNode(Kind::CData, s->m_textStart);
    }

    static void XMLCALL onComment(void *userData, const XML_Char *data) {
        State *s = live(userData);
        if (!s)
            return;
        // A comment splits text: "a", a comment, then "b" become the element's value "a", a
        // Comment node and a Text node "b".
        s->endText();
        const qsizetype start = s->m_tree.textSize();
        s->m_tree.appendText(data, qsizetype(std::strlen(data)));
        s->appendValueNode(Kind::Comment, start);
    }

    static void XMLCALL onProcessingInstruction(void *userData, const XML_Char *target,
                                                const XML_Char *data) {
        State *s = live(userData);
        if (!s)
            return;
        s->endText();
        const quint32 nameAt = s->m_tree.internName(target);
        const qsizetype start = s->m_tree.textSize();
        s->m_tree.appendText(data, qsizetype(std::strlen(data)));
        const quint32 index = s->appendValueNode(Kind::ProcessingInstruction, start);
        if (index != 0)
            s->m_tree.node(index).nameAt = nameAt;
    }

    static void XMLCALL onEntityDeclaration(void *userData, const XML_Char *, int, const XML_Char *,
                                            int, const XML_Char *, const XML_Char *,
                                            const XML_Char *, const XML_Char *) {
        // Stops at the declaration itself, before a reference could expand it. It needs no live()
        // check, since stop does nothing once the document is refused.
        of(userData).stop(QStringLiteral("an entity declaration, which is not supported"));
    }

    // expat calls this where an undeclared entity is not an error by its own rules, as when an
    // external DTD subset was left unread; elsewhere it reports the error itself.
    static void XMLCALL onSkippedEntity(void *userData, const XML_Char *name, int) {
        of(userData).stop(QStringLiteral("a reference to the undeclared entity \"%1\"")
                              .arg(QString::fromUtf8(name)));
    }

    // ---- the table ----

    // Appends a node under the element open now; 0 when the table is full.
    quint32 append(Kind kind) {
        if (m_tree.nodeCount() >= MaxNodes) {
            stop(QStringLiteral("the document has more than %1 nodes").arg(MaxNodes));
            return 0;
        }
        // Nodes are appended in document order, so an element's first child lands right after it.
        // XmlNode::firstChild relies on this, and no node may be inserted in between.
        const quint32 index = m_tree.appendNode(kind);
        OpenNode &parent = m_open.back();
        // If the document's first child is node 1 and the next is node 5, the first sets
        // hasChildren on node 0 and the second sets nextSibling of node 1 to 5.
        if (parent.lastChild != 0)
            m_tree.node(parent.lastChild).nextSibling = index;
        else
            m_tree.node(parent.index).hasChildren = 1;
        parent.lastChild = index;
        return index;
    }

    quint32 appendValueNode(Kind kind, qsizetype valueStart) {
        const qsizetype length = m_tree.textSize() - valueStart;
        if (quint64(length) > XmlTree::MaxValueLength) {
            stop(QStringLiteral("a text is longer than %1 bytes").arg(XmlTree::MaxValueLength));
            return 0;
        }
        const quint32 index = append(kind);
        if (index != 0)
            setValue(m_tree.node(index), valueStart, length);
        return index;
    }

    // The length must already be within MaxValueLength: appendValueNode checks it, and onText
    // refuses a longer run before endText can get here.
    void setValue(XmlTree::Node &node, qsizetype start, qsizetype length) {
        node.valueAt = quint32(start);
        node.valueLength = quint32(length);
    }

    // A run of text ends: blank text goes, the text an element begins with becomes its value,
    // any other text a node.
    void endText() {
        if (!m_inText || m_inCdata)
            return;
        m_inText = false;
        if (m_textBlank) {
            // Nothing but this run was appended since m_textStart, because the other callbacks
            // call endText first; cutting back to it removes the blanks alone.
            m_tree.truncateText(m_textStart);
            return;
        }
        const OpenNode &parent = m_open.back();
        // Every open node but the document (index 0) is an element.
        if (parent.lastChild == 0 && parent.index != 0)
            setValue(m_tree.node(parent.index), m_textStart, m_tree.textSize() - m_textStart);
        else
            appendValueNode(Kind::Text, m_textStart);
    }

    // ---- refusal ----

    void stop(const QString &reason) {
        if (refused())
            return;
        m_error = where() + reason;
        // The stop is final, not a pause: the running parse call returns an error with the code
        // XML_ERROR_ABORTED, which noteExpatError recognises.
        XML_StopParser(m_parser, XML_FALSE);
    }

    void refuse(const QString &reason) {
        if (!refused())
            m_error = where() + reason;
    }

    void noteExpatError() {
        const XML_Error code = XML_GetErrorCode(m_parser);
        // A stop of ours has said why already.
        if (code == XML_ERROR_ABORTED && refused())
            return;
        refuse(QString::fromUtf8(XML_ErrorString(code)));
    }

    QString where() const {
        return QStringLiteral("XML parse error at line %1, column %2: ")
            .arg(XML_GetCurrentLineNumber(m_parser))
            .arg(XML_GetCurrentColumnNumber(m_parser) + 1);
    }

    XmlTree &m_tree;
    XML_Parser m_parser;
    std::vector<OpenNode> m_open;   // the document node, then each element open now
    char *m_gatherBuffer = nullptr; // expat's buffer being filled with pieces, if any
    int m_gathered = 0;             // bytes in it
    qsizetype m_bodyBytes = 0;
    bool m_inText = false;
    bool m_inCdata = false;
    bool m_textBlank = true;
    // Size of the tree's text when the current run began.
    qsizetype m_textStart = 0;
    // Empty means not refused; the prefix from where() keeps every recorded reason from being
    // empty.
    QString m_error;
};

ExpatReader::ExpatReader(XmlTree &tree)
    : m_state(std::make_unique<State>(tree)) {}

// Defined here because deleting State needs its full definition, which the header does not have.
ExpatReader::~ExpatReader() = default;

bool ExpatReader::feed(QByteArrayView piece) {
    return m_state->parse(piece, false);
}

// The empty last piece flushes what is gathered and marks the end, so an unclosed element or an
// empty body is found here.
bool ExpatReader::finish() {
    return m_state->parse({}, true);
}

bool ExpatReader::refused() const {
    return m_state->refused();
}

QString ExpatReader::error() const {
    return m_state->error();
}
