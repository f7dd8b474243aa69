/*
 * Runs XmlParser over short documents and checks either the nodes it builds or the error it
 * throws. For accepted texts the whole tree is flattened into one line by dump, so one string
 * comparison covers kinds, names, values and nesting. For refused texts the exact message is
 * compared, including the offset, which counts bytes from 0. Both tests go through parsed, which
 * owns the tree for the length of one parse.
 */
#include "ReportTests.h"

#include "report/XmlDocumentError.h"
#include "report/XmlNode.h"
#include "report/XmlParser.h"

#include <QStringList>
#include <QTest>

namespace {

// The switch has no default, so a compiler can warn when a kind is added. The "?" is reached just
// for a value outside the enumeration.
QString kindLetter(XmlNode::Kind kind) {
    switch (kind) {
    case XmlNode::Kind::Document:
        return QStringLiteral("D");
    case XmlNode::Kind::Element:
        return QStringLiteral("E");
    case XmlNode::Kind::Text:
        return QStringLiteral("T");
    case XmlNode::Kind::CData:
        return QStringLiteral("C");
    case XmlNode::Kind::Comment:
        return QStringLiteral("M");
    case XmlNode::Kind::ProcessingInstruction:
        return QStringLiteral("P");
    }
    return QStringLiteral("?");
}

// A node and everything under it on one line: its kind's letter, its name, its value in
// quotes and its children in braces, e.g. E r{E a="x" M=" note "}.
QString dump(XmlNode node) {
    QString line = kindLetter(node.kind());
    if (!node.name().isEmpty())
        line += u' ' + QString::fromUtf8(node.name());
    // An empty value prints nothing, so <b/>, <c></c> and an element holding one blank all show as
    // the letter and name alone.
    if (!node.value().isEmpty())
        line += QStringLiteral("=\"") + QString::fromUtf8(node.value()) + u'"';
    QStringList children;
    // A node without a next sibling returns one that tests false, which ends the loop. The call
    // recurses once per level of nesting.
    for (XmlNode child = node.firstChild(); child; child = child.nextSibling())
        children << dump(child);
    if (!children.isEmpty())
        line += u'{' + children.join(u' ') + u'}';
    return line;
}

// The text has to be in the tree before parse runs. Node 0 is the document, and dump returns a
// string of its own, so the tree may go when the function ends.
QString parsed(const QByteArray &text) {
    XmlTree tree;
    tree.text = text;
    XmlParser::parse(tree);
    return dump(XmlNode(&tree, 0));
}

} // namespace

class TestXmlParser : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsNodes_data();
    void readsNodes();
    void refuses_data();
    void refuses();
};

void TestXmlParser::readsNodes_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("nodes");

    QTest::newRow("elements, empty and with text")
        << QByteArray("<r><a>x</a><b/><c></c></r>") << "D{E r{E a=\"x\" E b E c}}";
    // The value " x " keeps its blanks, but the lone blank in <b> is dropped just like the
    // indentation between the elements.
    QTest::newRow("white space between elements dropped, other text kept whole")
        << QByteArray("<r>\n  <a> x </a>\n\t<b> </b>\n</r>") << "D{E r{E a=\" x \" E b}}";
    // Only text ahead of the first child goes into the element's value: "one" does, while "two"
    // and "three" become T nodes in their place among the children.
    QTest::newRow("leading text is the value, later text a node")
        << QByteArray("<r>one<a/>two<!--c-->three</r>")
        << "D{E r=\"one\"{E a T=\"two\" M=\"c\" T=\"three\"}}";
    // The blank before <a/> is dropped and does not count as leading text, and " x" after it keeps
    // its blank as a T node.
    QTest::newRow("text after leading white space and a child is a node")
        << QByteArray("<r> <a/> x</r>") << "D{E r{E a T=\" x\"}}";
    QTest::newRow("predefined entities and character references")
        << QByteArray("<r>&lt;&gt;&amp;&apos;&quot; &#65;&#x42;&#xe9;&#8364;&#x1F600;</r>")
        << QString::fromUtf8("D{E r=\"<>&'\" AB\u00E9\u20AC\U0001F600\"}");
    // This parser is lenient here: an unknown name, a reference without digits, a bad digit or a
    // missing semicolon leaves the characters as they stand.
    QTest::newRow("an & that begins no reference stays")
        << QByteArray("<r>AT&T &nbsp; &#; &#x; &#12a; &#65</r>")
        << "D{E r=\"AT&T &nbsp; &#; &#x; &#12a; &#65\"}";
    // Both "\r\n" and a lone "\r" become one "\n", in CDATA and comments as well. References are
    // not resolved in CDATA, so "&amp;" stays five characters there.
    QTest::newRow("line ends in text, CDATA and comments")
        << QByteArray("<r>a\r\nb\rc<![CDATA[d\r\ne&amp;]]><!--f\rg--></r>")
        << "D{E r=\"a\nb\nc\"{C=\"d\ne&amp;\" M=\"f\ng\"}}";
    // White space that turns out to begin a real text has to be kept and its line ends converted
    // too: "\r x" gives "\n x".
    QTest::newRow("line end among the blanks a text begins with")
        << QByteArray("<r><a/>\r x<b/>\r\n\ty</r>") << "D{E r{E a T=\"\n x\" E b T=\"\n\ty\"}}";
    // An empty CDATA section still makes a node, shown as a bare C, unlike an element with nothing
    // in it.
    QTest::newRow("CDATA alone and empty")
        << QByteArray("<r><a><![CDATA[]]></a><b><![CDATA[<x> & y]]></b></r>")
        << "D{E r{E a{C} E b{C=\"<x> & y\"}}}";
    // The white space after the target is dropped, but blanks further on belong to the value,
    // including the one before "?>".
    QTest::newRow("processing instructions")
        << QByteArray("<?p1 some  value ?><r><?p2?><?xml-stylesheet href='a'?></r>")
        << "D{P p1=\"some  value \" E r{P p2 P xml-stylesheet=\"href='a'\"}}";
    // The ">" inside the quoted 'a>b' must not end the document type. Comments outside the root
    // element become children of the document, before and after it.
    QTest::newRow("declaration and document type are not kept")
        << QByteArray(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE r PUBLIC \"-//a\" 'a>b'>\n"
               "<!-- before --><r/><!-- after -->\n")
        << "D{M=\" before \" E r M=\" after \"}";
    // The ">" inside a quoted value must not end the start tag, and white space around "=" is
    // allowed.
    QTest::newRow("attributes are checked, not kept")
        << QByteArray("<r a=\"1\" b = '2>'\n c=\"\"><e x='&amp;'/></r>") << "D{E r{E e}}";
    QTest::newRow("names with digits, marks and non-ASCII letters")
        << QByteArray("<r:x><val0/><a-b.c_d/><caf\xC3\xA9/></r:x>")
        << QString::fromUtf8("D{E r:x{E val0 E a-b.c_d E caf\u00E9}}");
    QTest::newRow("end tags may end in white space")
        << QByteArray("<r><a>x</a \n></r >") << "D{E r{E a=\"x\"}}";
}

void TestXmlParser::readsNodes() {
    QFETCH(QByteArray, text);
    QFETCH(QString, nodes);

    QCOMPARE(parsed(text), nodes);
}

void TestXmlParser::refuses_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");

    // Builds the full message from offset and reason, e.g. "XML parse error at offset 4: text
    // outside the document element".
    const auto row = [](const char *name, const QByteArray &text, int offset, const char *what) {
        QTest::newRow(name) << text
                            << QStringLiteral("XML parse error at offset %1: %2")
                                   .arg(offset)
                                   .arg(QString::fromLatin1(what));
    };
    row("empty", "", 0, "there is no document element");
    row("white space only", " \n", 2, "there is no document element");
    row("plain text", "Service unavailable", 0, "text outside the document element");
    row("text after the document element", "<r/>x", 4, "text outside the document element");
    row("two document elements", "<r/><r/>", 4, "more than one document element");
    // The offset is the end of the text, 6 bytes, not the place where the open element began.
    row("unclosed element", "<r><a>", 6, "an element is not closed");
    row("mismatched end tag", "<r><a></b></r>", 6, "the end tag does not match the start tag");
    // "a" is a prefix of "ab", so comparing just the length of the open element's name would
    // wrongly accept this end tag.
    row("end tag of a longer name", "<r><a></ab></r>", 6,
        "the end tag does not match the start tag");
    row("end tag without start tag", "</r>", 0, "an end tag without its start tag");
    // An unfinished end tag is reported where the text ends, while the unfinished start tag in the
    // next row is reported at its "<".
    row("end tag not closed", "<r></r", 6, "an end tag is not closed");
    row("start tag not closed", "<r", 0, "a start tag is not closed");
    row("element name missing", "<r>< a/></r>", 4,
        "an element name is missing or begins with a character names cannot begin with");
    row("element name begins with a digit", "<1/>", 1,
        "an element name is missing or begins with a character names cannot begin with");
    row("slash inside a start tag", "<r/ >", 2, "\"/\" inside a start tag");
    row("attribute without value", "<r a></r>", 4, "an attribute has no value");
    row("attribute value unquoted", "<r a=1/>", 5, "an attribute value is not quoted");
    row("attribute value not closed", "<r a='1/>", 5, "an attribute value is not closed");
    row("attributes not apart", "<r a='1'b='2'/>", 8,
        "attributes must be separated by white space");
    // The offset is that of the opening quote, 5, not of the "<" at 6.
    row("< in an attribute value", "<r a='<'/>", 5, "\"<\" inside an attribute value");
    // The length is given because a QByteArray made from a plain literal would stop at the NUL and
    // lose the rest.
    row("NUL character", QByteArray("<r>a\0b</r>", 10), 4, "the text holds a NUL character");
    row("reference to NUL", "<r>&#0;</r>", 3,
        "a character reference to a character XML does not allow");
    // 0xD800 is half of a UTF-16 pair and no character by itself.
    row("reference to a surrogate", "<r>&#xD800;</r>", 3,
        "a character reference to a character XML does not allow");
    // One past 0x10FFFF, the last code point of Unicode.
    row("reference past Unicode", "<r>&#x110000;</r>", 3,
        "a character reference to a character XML does not allow");
    // This number does not fit in 64 bits, so a sum that wraps around must not end up as an
    // allowed character.
    row("reference far past Unicode", "<r>&#99999999999999999999;</r>", 3,
        "a character reference to a character XML does not allow");
    row("comment not closed", "<r><!-- x</r>", 3, "a comment is not closed");
    row("CDATA not closed", "<r><![CDATA[x</r>", 3, "a CDATA section is not closed");
    row("CDATA outside the document element", "<![CDATA[x]]><r/>", 0,
        "a CDATA section outside the document element");
    row("processing instruction not closed", "<r><?p x</r>", 3,
        "a processing instruction is not closed");
    // The offset points behind "<?", where the target should begin.
    row("processing instruction without target", "<r><? x?></r>", 5,
        "a processing instruction has no target");
    row("processing instruction target run into its value", "<r><?p=x?></r>", 6,
        "a processing instruction's target is not followed by white space");
    row("declaration not at the start", " <?xml version=\"1.0\"?><r/>", 1,
        "an XML declaration is only allowed at the start");
    row("declaration not closed", "<?xml version=\"1.0\"", 0, "the XML declaration is not closed");
    row("document type inside the document element", "<r><!DOCTYPE r></r>", 3,
        "a document type declaration is only allowed once, before the document element");
    // Offset 12 is the "[": the subset is refused as soon as it opens, before its declarations are
    // read.
    row("document type with an internal subset", "<!DOCTYPE r [<!ENTITY x 'y'>]><r/>", 12,
        "an internal document type subset, which is not supported");
    row("document type not closed", "<!DOCTYPE r", 11, "a document type declaration is not closed");
    // Offset 23 is the stray "x". The parser must stop there and not search on for a ">", which it
    // would find inside the comment.
    row("document type with text after its identifier", "<!DOCTYPE r SYSTEM \"a\" x<!-- > --><r/>",
        23, "a document type declaration is not closed");
    // PUBLIC takes two identifiers, so the ">" at offset 22 stands where the second quoted one is
    // expected.
    row("document type's public identifier alone", "<!DOCTYPE r PUBLIC \"a\"><r/>", 22,
        "an identifier of a document type declaration is not quoted");
    row("unknown markup", "<r><!ELEMENT r></r>", 3, "unknown markup");
    row("text ends inside markup", "<r><", 3, "the text ends inside markup");
}

void TestXmlParser::refuses() {
    QFETCH(QByteArray, text);
    QFETCH(QString, message);

    try {
        parsed(text);
        // QFAIL records the failure and returns, so a text that parses without an error cannot
        // pass this test.
        QFAIL("the text was read");
    } catch (const XmlDocumentError &error) {
        QCOMPARE(error.message(), message);
    }
}

int runTestXmlParser(int argc, char **argv) {
    TestXmlParser test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestXmlParser.moc"
