/*
 * Parses UTF-8 text in one pass and fills the tree's flat node array, whose entries refer to the
 * text by offset. After a few checks on the whole text, run() switches between markup() and
 * text(); each handler takes the position it starts at and returns the one where reading goes on.
 * A stack of open elements tells addNode() where to link a new node and endTag() which name to
 * expect. References and line ends are resolved inside the text buffer itself, so it changes
 * during parsing and must live as long as the nodes. Every error leaves through fail() as an
 * XmlDocumentError.
 */
#include "report/XmlParser.h"

#include "report/XmlDocumentError.h"

#include <array>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

using Kind = XmlTree::Kind;

// What the parser asks of a byte, one table lookup each.
enum CharClass : unsigned char {
    NameStart = 1,
    NameChar = 2,
    Space = 4,
    // Where a plain run of text ends: markup, a reference, a line end to resolve, or a NUL.
    TextStop = 8,
};

constexpr std::array<unsigned char, 256> charClasses = [] {
    std::array<unsigned char, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        // Every byte from 0x80 up counts as a name character, so names outside ASCII pass without
        // their UTF-8 being decoded.
        if (letter || c == '_' || c == ':' || c >= 0x80)
            classes[size_t(c)] |= NameStart | NameChar;
        if ((c >= '0' && c <= '9') || c == '-' || c == '.')
            classes[size_t(c)] |= NameChar;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            classes[size_t(c)] |= Space;
        // The NUL that QByteArray keeps after its data is a stop too, which lets text() scan
        // without comparing against m_end.
        if (c == '<' || c == '&' || c == '\r' || c == '\0')
            classes[size_t(c)] |= TextStop;
    }
    return classes;
}();

bool is(char c, CharClass charClass) {
    return (charClasses[static_cast<unsigned char>(c)] & charClass) != 0;
}

bool isSpace(char c) {
    return is(c, Space);
}

bool isNameStart(char c) {
    return is(c, NameStart);
}

bool isNameChar(char c) {
    return is(c, NameChar);
}

// The characters XML allows, as a character reference may name them.
bool isXmlChar(char32_t c) {
    // Leaves out the surrogates, U+FFFE, U+FFFF and the control characters other than tab, LF and
    // CR.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Writes c as UTF-8 at out; returns the end of what was written.
char *writeUtf8(char *out, char32_t c) {
    // U+20AC takes the three-byte branch and becomes E2 82 AC. The result is shorter than any
    // reference that can name the character, so writing in place never overtakes reading.
    if (c < 0x80) {
        *out++ = char(c);
    } else if (c < 0x800) {
        *out++ = char(0xC0 | (c >> 6));
        *out++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = char(0xE0 | (c >> 12));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    } else {
        *out++ = char(0xF0 | (c >> 18));
        *out++ = char(0x80 | ((c >> 12) & 0x3F));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    }
    return out;
}

int digitValue(char c, int base) {
    if (c >= '0' && c <= '9')
        return c - '0';
    // Setting bit 0x20 turns "A" to "F" into lower case, so one range check covers both.
    const char lower = char(c | 0x20);
    if (base == 16 && lower >= 'a' && lower <= 'f')
        return lower - 'a' + 10;
    return -1;
}

// A reference with its "&" and ";", and the character it stands for.
struct Reference {
    const char *text;
    char character;
};

constexpr Reference predefinedEntities[] = {
    {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'},
};

// Holds the state of one parse. The pointers go into tree.text, so nothing may resize or reassign
// that text while the parser is at work.
class Parser {
public:
    explicit Parser(XmlTree &tree)
        : m_tree(tree)
        , m_text(tree.text.data())
        , m_end(m_text + tree.text.size()) {}

    void run();

private:
    // An element whose end tag is still to come. 0 can mean "no child" because index 0 is the
    // document node, which is never a child.
    struct OpenElement {
        quint32 index;
        // The last child added so far; 0 while there is none.
        quint32 lastChild;
    };

    [[noreturn]] void fail(const char *at, const char *what) const;
    bool startsWith(const char *at, std::string_view prefix) const;
    char *find(char *from, std::string_view what) const;
    char *skipSpace(char *at) const;
    // The end of the name that starts at at, in the text the parser may write.
    static char *nameEnd(char *at) { return at + (XmlParser::nameEnd(at) - at); }
    // Fits in 32 bits because run() turns away longer texts first.
    quint32 offset(const char *at) const { return quint32(at - m_text); }

    void reserveNodes();
    char *declaration(char *at);
    char *text(char *at);
    char *markup(char *at);
    char *startTag(char *at);
    char *attribute(char *at);
    char *endTag(char *at);
    char *comment(char *at);
    char *cdata(char *at);
    char *delimited(char *at, std::string_view opening, std::string_view closing, Kind kind,
                    const char *unclosed);
    char *documentType(char *at);
    char *processingInstruction(char *at);

    quint32 resolveText(char *begin, char *end, bool references) const;
    char *resolveReference(char *at, char *end, char *&out) const;
    quint32 addNode(Kind kind, const char *name, const char *value, quint32 valueLength);
    // The document node stays at the bottom of the stack, so a size of one means no element is
    // open.
    bool atDocumentLevel() const { return m_open.size() == 1; }

    XmlTree &m_tree;
    // Must stay declared before m_end, which the constructor computes from it.
    char *m_text;
    char *m_end;
    // Nesting is tracked here rather than by recursion, so deep documents do not use up the call
    // stack.
    std::vector<OpenElement> m_open;
    bool m_seenDocumentElement = false;
    bool m_seenDocumentType = false;
};

void Parser::fail(const char *at, const char *what) const {
    throw XmlDocumentError(QStringLiteral("XML parse error at offset %1: %2")
                               .arg(at - m_text)
                               .arg(QString::fromLatin1(what)));
}

bool Parser::startsWith(const char *at, std::string_view prefix) const {
    // The length test comes first so that the comparison never reads past the text.
    return size_t(m_end - at) >= prefix.size() &&
           std::memcmp(at, prefix.data(), prefix.size()) == 0;
}

// Returns null when what does not occur before the end of the text; callers turn that into their
// own error.
char *Parser::find(char *from, std::string_view what) const {
    const std::string_view rest(from, size_t(m_end - from));
    const size_t found = rest.find(what);
    return found == std::string_view::npos ? nullptr : from + found;
}

char *Parser::skipSpace(char *at) const {
    while (at < m_end && isSpace(*at))
        ++at;
    return at;
}

void Parser::run() {
    // Nodes store offsets and lengths in 32 bits.
    if (size_t(m_end - m_text) >= std::numeric_limits<quint32>::max())
        fail(m_text, "the document is too large");
    // Scans such as nameEnd() and the one in text() rely on the first NUL being the one after the
    // text; a NUL inside would stop them early.
    if (const void *nul = std::memchr(m_text, '\0', size_t(m_end - m_text)))
        fail(static_cast<const char *>(nul), "the text holds a NUL character");

    // Node 0 is the document, and the parent of everything at top level. It must be on the stack
    // before the first handler runs, since addNode() and text() use the top entry.
    m_tree.nodes.clear();
    reserveNodes();
    m_tree.nodes.emplace_back();
    m_open.push_back({0, 0});

    char *at = declaration(m_text);
    while (at < m_end)
        at = *at == '<' ? markup(at) : text(at);

    // Only the document node may be left open once the text is used up.
    if (!atDocumentLevel())
        fail(m_end, "an element is not closed");
    if (!m_seenDocumentElement)
        fail(m_end, "there is no document element");
}

// One node per "<" that does not begin an end tag is enough for every document whose text
// comes first in its elements, which every report does. The count is one pass without
// branches, which the compiler turns into vector instructions.
void Parser::reserveNodes() {
    // The count starts at 1 for the document node: "<a><b/></a>" gives 3, for the document, a and
    // b. It is only a reservation, so text that follows a child element can still make the array
    // grow.
    const auto *text = reinterpret_cast<const unsigned char *>(m_text);
    const size_t size = size_t(m_end - m_text);
    size_t markups = 1;
    for (size_t i = 0; i + 1 < size; ++i)
        markups += size_t(text[i] == '<') & size_t(text[i + 1] != '/');
    m_tree.nodes.reserve(markups);
}

char *Parser::declaration(char *at) {
    // The character after "<?xml" is checked so that "<?xml-stylesheet" is left for
    // processingInstruction(). What the declaration says is not looked at here.
    if (!startsWith(at, "<?xml") || at + 5 == m_end || !(isSpace(at[5]) || at[5] == '?'))
        return at;
    char *end = find(at + 5, "?>");
    if (!end)
        fail(at, "the XML declaration is not closed");
    return end + 2;
}

// Handles the text up to the next "<". White space alone is skipped without leaving a trace;
// anything else becomes the parent's value or a Text node.
char *Parser::text(char *at) {
    char *cursor = skipSpace(at);
    if (cursor == m_end || *cursor == '<')
        return cursor;
    if (atDocumentLevel())
        fail(cursor, "text outside the document element");
    // From the start again: a CR among the leading blanks needs resolving too. The text ends at
    // the NUL that ends the buffer, if not before.
    cursor = at;
    while (!is(*cursor, TextStop))
        ++cursor;
    quint32 length = 0;
    // No reference or CR before the end, so the text can be used as it stands.
    if (*cursor == '<' || cursor == m_end) {
        length = quint32(cursor - at);
    } else {
        // Resolving may shorten the text: "a&lt;b" goes from 6 bytes to 3. The cursor keeps the
        // end of the original text, where reading goes on, and the leftover bytes in between
        // belong to no node.
        while (*cursor != '<' && cursor != m_end)
            ++cursor;
        length = resolveText(at, cursor, true);
    }
    if (length > XmlTree::MaxValueLength)
        fail(at, "a text is too long");

    OpenElement &parent = m_open.back();
    // In "<a>x<b/>y</a>", x becomes the value of a, and y a Text node after b. The value is set at
    // most once, because any markup that can part two texts of an element leaves a child behind.
    if (parent.lastChild == 0) {
        XmlTree::Node &element = m_tree.nodes[parent.index];
        element.valueAt = offset(at);
        element.valueLength = length;
    } else {
        addNode(Kind::Text, nullptr, at, length);
    }
    return cursor;
}

char *Parser::markup(char *at) {
    if (at + 1 == m_end)
        fail(at, "the text ends inside markup");
    // The second character decides the kind of markup. Whatever is not "/", "?" or "!" is taken
    // for a start tag, where the name check rejects a stray "<".
    switch (at[1]) {
    case '/':
        return endTag(at);
    case '?':
        return processingInstruction(at);
    case '!':
        if (startsWith(at, "<!--"))
            return comment(at);
        if (startsWith(at, "<![CDATA["))
            return cdata(at);
        if (startsWith(at, "<!DOCTYPE"))
            return documentType(at);
        fail(at, "unknown markup");
    default:
        return startTag(at);
    }
}

// Adds the element before its attributes are read, while the enclosing element is still on top of
// the stack and so becomes its parent.
char *Parser::startTag(char *at) {
    char *name = at + 1;
    if (!isNameStart(*name))
        fail(name, "an element name is missing or begins with a character names cannot begin with");
    if (atDocumentLevel()) {
        if (m_seenDocumentElement)
            fail(at, "more than one document element");
        m_seenDocumentElement = true;
    }
    // The value starts out empty, placed at the name; text() moves it if the element begins with
    // text.
    const quint32 index = addNode(Kind::Element, name, name, 0);
    char *cursor = nameEnd(name);
    for (;;) {
        // If skipping white space does not move the cursor, the next attribute touches what came
        // before, as in <a b="1"c="2">, and is refused.
        char *afterPrevious = cursor;
        cursor = skipSpace(cursor);
        if (cursor == m_end)
            fail(at, "a start tag is not closed");
        if (*cursor == '>') {
            // Only a tag that ends in ">" goes on the stack. "<a/>" is complete at once and
            // expects no end tag.
            m_open.push_back({index, 0});
            return cursor + 1;
        }
        if (*cursor == '/') {
            if (cursor + 1 == m_end || cursor[1] != '>')
                fail(cursor, "\"/\" inside a start tag");
            return cursor + 2;
        }
        if (cursor == afterPrevious)
            fail(cursor, "attributes must be separated by white space");
        cursor = attribute(cursor);
    }
}

// Checks the form of one attribute and steps over it; no node records it.
char *Parser::attribute(char *at) {
    if (!isNameStart(*at))
        fail(at, "an attribute name begins with a character names cannot begin with");
    char *cursor = skipSpace(nameEnd(at));
    if (cursor == m_end || *cursor != '=')
        fail(cursor, "an attribute has no value");
    cursor = skipSpace(cursor + 1);
    if (cursor == m_end || (*cursor != '"' && *cursor != '\''))
        fail(cursor, "an attribute value is not quoted");
    // The value runs to the next quote of the same kind, so the other kind may appear inside it.
    const char quote = *cursor;
    auto *close = static_cast<char *>(std::memchr(cursor + 1, quote, size_t(m_end - cursor - 1)));
    if (!close)
        fail(cursor, "an attribute value is not closed");
    if (std::memchr(cursor + 1, '<', size_t(close - cursor - 1)))
        fail(cursor, "\"<\" inside an attribute value");
    return close + 1;
}

// Compares against the open element's name where it stands in the text, which is possible because
// resolving rewrites only content and never names.
char *Parser::endTag(char *at) {
    if (atDocumentLevel())
        fail(at, "an end tag without its start tag");
    char *name = at + 2;
    const char *openName = m_text + m_tree.nodes[m_open.back().index].nameAt;
    while (isNameChar(*openName) && *openName == *name) {
        ++openName;
        ++name;
    }
    // Both names must end at the same point: this refuses "</a>" for "<ab>" as well as "</ab>" for
    // "<a>".
    if (isNameChar(*openName) || isNameChar(*name))
        fail(at, "the end tag does not match the start tag");
    char *cursor = skipSpace(name);
    if (cursor == m_end || *cursor != '>')
        fail(cursor, "an end tag is not closed");
    m_open.pop_back();
    return cursor + 1;
}

char *Parser::comment(char *at) {
    return delimited(at, "<!--", "-->", Kind::Comment, "a comment is not closed");
}

char *Parser::cdata(char *at) {
    if (atDocumentLevel())
        fail(at, "a CDATA section outside the document element");
    return delimited(at, "<![CDATA[", "]]>", Kind::CData, "a CDATA section is not closed");
}

// A node whose content runs from after its opening to the first closing; its line ends are
// resolved, its references are not.
char *Parser::delimited(char *at, std::string_view opening, std::string_view closing, Kind kind,
                        const char *unclosed) {
    // The search starts after the opening, so the dashes of "<!-->" cannot serve as its closing
    // too.
    char *content = at + opening.size();
    char *end = find(content, closing);
    if (!end)
        fail(at, unclosed);
    // Shortening the content never writes past end, so the closing is still in place and end stays
    // valid.
    addNode(kind, nullptr, content, resolveText(content, end, false));
    return end + closing.size();
}

// <!DOCTYPE name>, <!DOCTYPE name SYSTEM "uri"> or <!DOCTYPE name PUBLIC "id" "uri">.
char *Parser::documentType(char *at) {
    // Checks the declaration's form and skips it; it adds no node.
    if (!atDocumentLevel() || m_seenDocumentElement || m_seenDocumentType)
        fail(at, "a document type declaration is only allowed once, before the document element");
    m_seenDocumentType = true;
    char *cursor = at + 9;
    // The order of the tests matters: the cursor moves on to the name only after white space has
    // been found.
    if (cursor == m_end || !isSpace(*cursor) || !isNameStart(*(cursor = skipSpace(cursor))))
        fail(cursor, "a document type declaration without a name");
    cursor = skipSpace(nameEnd(cursor));
    // The number of quoted identifiers that must follow: one after SYSTEM, two after PUBLIC. Both
    // keywords are six letters long, hence the single step below.
    const int literals = startsWith(cursor, "SYSTEM") ? 1 : startsWith(cursor, "PUBLIC") ? 2 : 0;
    if (literals > 0)
        cursor += 6;
    for (int i = 0; i < literals; ++i) {
        if (cursor == m_end || !isSpace(*cursor))
            fail(cursor, "an identifier of a document type declaration is not quoted");
        cursor = skipSpace(cursor);
        if (cursor == m_end || (*cursor != '"' && *cursor != '\''))
            fail(cursor, "an identifier of a document type declaration is not quoted");
        auto *close =
            static_cast<char *>(std::memchr(cursor + 1, *cursor, size_t(m_end - cursor - 1)));
        if (!close)
            fail(cursor, "an identifier of a document type declaration is not closed");
        cursor = close + 1;
    }
    cursor = skipSpace(cursor);
    if (cursor != m_end && *cursor == '[')
        fail(cursor, "an internal document type subset, which is not supported");
    if (cursor == m_end || *cursor != '>')
        fail(cursor, "a document type declaration is not closed");
    return cursor + 1;
}

char *Parser::processingInstruction(char *at) {
    char *target = at + 2;
    if (!isNameStart(*target))
        fail(target, "a processing instruction has no target");
    char *cursor = nameEnd(target);
    // The target "xml" is refused in any mix of cases, since run() has already stepped over a
    // declaration at the very start.
    const std::string_view name(target, size_t(cursor - target));
    if (name.size() == 3 && (name[0] | 0x20) == 'x' && (name[1] | 0x20) == 'm' &&
        (name[2] | 0x20) == 'l')
        fail(at, "an XML declaration is only allowed at the start");
    // "<?a?>" is accepted and gets an empty value.
    if (cursor != m_end && !isSpace(*cursor) && !startsWith(cursor, "?>"))
        fail(cursor, "a processing instruction's target is not followed by white space");
    char *content = skipSpace(cursor);
    char *end = find(content, "?>");
    if (!end)
        fail(at, "a processing instruction is not closed");
    addNode(Kind::ProcessingInstruction, target, content, quint32(end - content));
    return end + 2;
}

// Resolves line ends, and references when asked to, in place; returns the new length.
quint32 Parser::resolveText(char *begin, char *end, bool references) const {
    // Nothing has to move before the first CR or reference, so this part is only scanned.
    char *in = begin;
    while (in < end && *in != '\r' && !(references && *in == '&'))
        ++in;
    char *out = in;
    while (in < end) {
        // CR LF and a lone CR both become one LF: "a\r\nb" shrinks from 4 bytes to 3.
        if (*in == '\r') {
            *out++ = '\n';
            ++in;
            if (in < end && *in == '\n')
                ++in;
        } else if (references && *in == '&') {
            in = resolveReference(in, end, out);
        } else {
            *out++ = *in++;
        }
    }
    // Output is not read again, so "&amp;lt;" ends as "&lt;" and a CR written as "&#13;" stays a
    // CR.
    return quint32(out - begin);
}

// Resolves the reference at "&", writing its character at out; an "&" that begins no reference
// is copied as it stands. Returns where reading goes on.
char *Parser::resolveReference(char *at, char *end, char *&out) const {
    // Bounded by end, so a reference cannot be completed by what follows the text.
    const std::string_view rest(at, size_t(end - at));
    for (const Reference &entity : predefinedEntities) {
        if (rest.starts_with(entity.text)) {
            *out++ = entity.character;
            return at + std::strlen(entity.text);
        }
    }
    if (rest.starts_with("&#")) {
        // Only a small "x" marks hexadecimal. "&#X41;" finds no decimal digit and stays as
        // written.
        const int base = rest.starts_with("&#x") ? 16 : 10;
        char *cursor = at + (base == 16 ? 3 : 2);
        char32_t character = 0;
        const char *firstDigit = cursor;
        int digit = 0;
        while (cursor < end && (digit = digitValue(*cursor, base)) >= 0) {
            // Once past 0x10FFFF the number stops growing, so a long run of digits cannot overflow
            // and wrap round to an allowed character.
            character =
                character > 0x10FFFF ? character : character * char32_t(base) + char32_t(digit);
            ++cursor;
        }
        // Needs at least one digit and the ";", so "&#;" stays as text.
        if (cursor != firstDigit && cursor < end && *cursor == ';') {
            if (!isXmlChar(character))
                fail(at, "a character reference to a character XML does not allow");
            out = writeUtf8(out, character);
            return cursor + 1;
        }
    }
    *out++ = *at;
    // Steps over the "&" alone; what follows it is read as ordinary text.
    return at + 1;
}

// Appends a node and links it as the last child of the innermost open element. A null name is
// stored as offset 0.
quint32 Parser::addNode(Kind kind, const char *name, const char *value, quint32 valueLength) {
    if (m_tree.nodes.size() >= std::numeric_limits<quint32>::max())
        fail(value, "the document has too many nodes");
    if (valueLength > XmlTree::MaxValueLength)
        fail(value, "a text is too long");
    const auto index = quint32(m_tree.nodes.size());
    XmlTree::Node node;
    node.setKind(kind);
    node.nameAt = name ? offset(name) : 0;
    node.valueAt = offset(value);
    node.valueLength = valueLength;
    m_tree.nodes.push_back(node);

    // A first child needs only the flag, since it sits right after its parent; a later one is
    // linked from the sibling before it. For "<a><b/><c/></a>", a is node 1, b is 2 and c is 3: a
    // gets hasChildren, and b gets nextSibling 3.
    OpenElement &parent = m_open.back();
    if (parent.lastChild == 0)
        m_tree.nodes[parent.index].hasChildren = 1;
    else
        m_tree.nodes[parent.lastChild].nextSibling = index;
    parent.lastChild = index;
    return index;
}

} // namespace

// Expects tree.text to be filled, rewrites it in place and replaces the nodes. If it throws, the
// tree is left half built, and XmlDocument::load() then clears it.
void XmlParser::parse(XmlTree &tree) {
    Parser(tree).run();
}

// Has no end to check against: begin must point into text that a NUL or another non-name character
// closes.
const char *XmlParser::nameEnd(const char *begin) {
    while (isNameChar(*begin))
        ++begin;
    return begin;
}
