/*
 * Checks how XML text becomes nodes and which texts are refused, whether a body comes whole
 * through load or in pieces through beginLoad, feed and finishLoad. Trees are compared as the
 * one-line text that dump makes of them, so one string covers kinds, names, values and order.
 * Accepted bodies must give the same tree for every piece size tried, and refused ones must leave
 * the document empty, no longer loading and ready for the next body.
 */
#include "ResponseTests.h"
#include "TestClass.h"

#include "response/ExpatReader.h"
#include "response/XmlDocument.h"
#include "response/XmlDocumentError.h"

#include <QTest>

namespace {

// Writes each UTF-16 unit as two bytes in the given order: U+00E9 becomes 00 E9 in big endian and
// E9 00 in little endian. A character beyond 16 bits is already two units in a QString and keeps
// their order. No byte order mark is added; callers that want one put U+FEFF in front of the text.
QByteArray utf16(const QString &text, QSysInfo::Endian order) {
    QByteArray bytes;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        const char high = char(unit >> 8);
        const char low = char(unit & 0xFF);
        bytes.append(order == QSysInfo::BigEndian ? high : low);
        bytes.append(order == QSysInfo::BigEndian ? low : high);
    }
    return bytes;
}

// The bytes 0x80 to 0x9F that windows-1252 defines, and the characters they stand for.
const QByteArray windows1252Bytes =
    "\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E\x91\x92\x93\x94\x95\x96\x97\x98\x99"
    "\x9A\x9B\x9C\x9E\x9F";
// Both lists have 27 entries in the same order, from 0x80 with U+20AC to 0x9F with U+0178. The
// bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D are left out. An entry added to one list needs its partner
// at the same place in the other.
const QString windows1252Characters = QStringLiteral(
    "\u20AC\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152\u017D\u2018"
    "\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A\u0153\u017E\u0178");

// The result is well-formed at any depth, e.g. "<a><a></a></a>" for 2, so depth is the only ground
// for refusing it.
QByteArray nested(int depth) {
    return QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth);
}

// Reads text into document in pieces of pieceSize bytes, as a body arrives from the network.
void loadInPieces(XmlDocument &document, const QByteArray &text, qsizetype pieceSize) {
    document.beginLoad();
    // The last piece is whatever remains: 10 bytes in pieces of 7 are fed as 7 and 3. The views
    // point into text, which stays alive until finishLoad has returned. An empty text is not fed
    // at all.
    for (qsizetype at = 0; at < text.size(); at += pieceSize)
        document.feed(QByteArrayView(text).sliced(at, qMin(pieceSize, text.size() - at)));
    document.finishLoad();
}

} // namespace

class TestXmlReading : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsNodes_data();
    void readsNodes();
    void refuses_data();
    void refuses();
    void refusalMidwayDropsWhatWasRead();
    void readsALargeBodyTheSameInAnyPieces_data();
    void readsALargeBodyTheSameInAnyPieces();
};

void TestXmlReading::readsNodes_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("nodes");

    QTest::newRow("elements, empty and with text")
        << QByteArray("<r><a>x</a><b/><c></c></r>") << "D{E r{E a=\"x\" E b E c}}";
    QTest::newRow("white space between elements dropped, other text kept whole")
        << QByteArray("<r>\n  <a> x </a>\n\t<b> </b>\n</r>") << "D{E r{E a=\" x \" E b}}";
    // Text that comes before any child becomes the element's own value. Once the element has a
    // child there is no such place any more, and each later text becomes a T node among the
    // children.
    QTest::newRow("leading text is the value, later text a node")
        << QByteArray("<r>one<a/>two<!--c-->three</r>")
        << "D{E r=\"one\"{E a T=\"two\" M=\"c\" T=\"three\"}}";
    // The blank before the child is dropped and does not become the value. The later " x" is a
    // node because a child precedes it, and it keeps its leading blank.
    QTest::newRow("text after leading white space and a child is a node")
        << QByteArray("<r> <a/> x</r>") << "D{E r{E a T=\" x\"}}";
    QTest::newRow("predefined entities and character references")
        << QByteArray("<r>&lt;&gt;&amp;&apos;&quot; &#65;&#x42;&#xe9;&#8364;&#x1F600;</r>")
        << QString::fromUtf8("D{E r=\"<>&'\" AB\u00E9\u20AC\U0001F600\"}");
    // XML turns both "\r\n" and a lone "\r" into "\n", in text, CDATA and comments alike. Inside
    // CDATA "&amp;" is no reference and stays as five characters.
    QTest::newRow("line ends in text, CDATA and comments")
        << QByteArray("<r>a\r\nb\rc<![CDATA[d\r\ne&amp;]]><!--f\rg--></r>")
        << "D{E r=\"a\nb\nc\"{C=\"d\ne&amp;\" M=\"f\ng\"}}";
    // Leading blanks cannot be dropped as they come, since a letter may still follow and make them
    // part of the text. Fed byte by byte, the "\r\n" is also split between two pieces and must
    // still give one line end.
    QTest::newRow("line end among the blanks a text begins with")
        << QByteArray("<r><a/>\r x<b/>\r\n\ty</r>") << "D{E r{E a T=\"\n x\" E b T=\"\n\ty\"}}";
    // A CDATA section is always kept as a node, even when empty or blank, unlike ordinary text. It
    // never becomes the element's value.
    QTest::newRow("CDATA alone, empty and blank")
        << QByteArray("<r><a><![CDATA[]]></a><b><![CDATA[<x> & y]]></b><c><![CDATA[ ]]></c></r>")
        << "D{E r{E a{C} E b{C=\"<x> & y\"} E c{C=\" \"}}}";
    QTest::newRow("empty comments, the first before any name")
        << QByteArray("<!----><r><!----></r>") << "D{M E r{M}}";
    // The target becomes the node's name and the rest its value. The blanks between the two go,
    // those inside and at the end stay.
    QTest::newRow("comments and processing instructions among sites and rows")
        << QByteArray("<?p1 some  value ?><response><body><!-- sites --><site><?row-marker x?>"
                      "<name>A</name><!-- rows --><row><val0>1</val0></row></site>"
                      "<?xml-stylesheet href='a'?></body></response><!-- after -->")
        << "D{P p1=\"some  value \" E response{E body{M=\" sites \" E site{P row-marker=\"x\" "
           "E name=\"A\" M=\" rows \" E row{E val0=\"1\"}} P xml-stylesheet=\"href='a'\"}} "
           "M=\" after \"}";
    QTest::newRow("declaration and document type without entities are not kept")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                      "<!DOCTYPE r [<!ELEMENT r ANY><!ATTLIST r a CDATA 'x'>]>\n<r/>")
        << "D{E r}";
    // The ">" inside the quoted value must not end the tag.
    QTest::newRow("attributes are checked, not kept")
        << QByteArray("<r a=\"1\" b = '2>'\n c=\"\"><e x='&amp;'/></r>") << "D{E r{E e}}";
    // The colon is part of the name: "r:x" is not split into a prefix and a local name, and needs
    // no namespace declaration.
    QTest::newRow("names with digits, marks and non-ASCII letters")
        << QByteArray("<r:x><val0/><a-b.c_d/><caf\xC3\xA9/></r:x>")
        << QString::fromUtf8("D{E r:x{E val0 E a-b.c_d E caf\u00E9}}");
    QTest::newRow("UTF-8 with byte order mark")
        << QByteArray("\xEF\xBB\xBF<r>Caf\xC3\xA9</r>") << QStringLiteral("D{E r=\"Caf\u00E9\"}");
    const QString cafe = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><r>Caf\u00E9 "
                                        "\u20AC \U0001F600</r>");
    const QString cafeNodes = QStringLiteral("D{E r=\"Caf\u00E9 \u20AC \U0001F600\"}");
    QTest::newRow("UTF-16 LE with byte order mark")
        << utf16(u'\uFEFF' + cafe, QSysInfo::LittleEndian) << cafeNodes;
    QTest::newRow("UTF-16 BE with byte order mark")
        << utf16(u'\uFEFF' + cafe, QSysInfo::BigEndian) << cafeNodes;
    // With no mark the byte order has to follow from the opening "<", which is 3C 00 in little
    // endian and 00 3C in big endian.
    QTest::newRow("UTF-16 LE without byte order mark")
        << utf16(cafe, QSysInfo::LittleEndian) << cafeNodes;
    QTest::newRow("UTF-16 BE without byte order mark")
        << utf16(cafe, QSysInfo::BigEndian) << cafeNodes;
    QTest::newRow("windows-1252, bytes 0x80 to 0x9F")
        << "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r>" + windows1252Bytes + "\xE9</r>"
        << "D{E r=\"" + windows1252Characters + u'\u00E9' + "\"}";
    // The same two bytes as in the next row: 0xA4 is the euro sign here and the currency sign
    // U+00A4 in ISO-8859-1, so one code page cannot stand in for the other.
    QTest::newRow("ISO-8859-15, single quotes")
        << QByteArray("<?xml version='1.0' encoding='ISO-8859-15'?><r>\xA4\xE9</r>")
        << QStringLiteral("D{E r=\"\u20AC\u00E9\"}");
    QTest::newRow("ISO-8859-1") << QByteArray("<?xml version='1.0' encoding='ISO-8859-1'?><r>"
                                              "\xA4\xE9</r>")
                                << QStringLiteral("D{E r=\"\u00A4\u00E9\"}");
}

void TestXmlReading::readsNodes() {
    QFETCH(QByteArray, text);
    QFETCH(QString, nodes);

    XmlDocument document;
    document.load(text);
    QCOMPARE(dump(document.document()), nodes);
    // The same, whatever the pieces the body arrives in.
    for (const qsizetype pieceSize : {1, 7}) {
        // Pieces of 1 byte split every tag, reference and multi-byte character, and 7 shifts the
        // breaks to other places. The same document is used again without clear, so beginLoad has
        // to discard the earlier tree.
        loadInPieces(document, text, pieceSize);
        QCOMPARE(dump(document.document()), nodes);
    }
}

// Each reason is a part of the expected message, not all of it; refuses checks the start of the
// message separately.
void TestXmlReading::refuses_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("reason");

    QTest::newRow("empty") << QByteArray() << "no element found";
    QTest::newRow("plain text") << QByteArray("Service unavailable") << "syntax error";
    QTest::newRow("comment only") << QByteArray("<!-- nothing -->") << "no element found";
    QTest::newRow("empty comment only") << QByteArray("<!---->") << "no element found";
    QTest::newRow("unclosed element") << QByteArray("<r><header>") << "no element found";
    QTest::newRow("mismatched end tag") << QByteArray("<r><a></b></r>") << "mismatched tag";
    QTest::newRow("two document elements") << QByteArray("<r/><r/>") << "junk after document";
    QTest::newRow("bare & in text") << QByteArray("<r><name>AT&T</name></r>") << "not well-formed";
    QTest::newRow("undefined entity") << QByteArray("<r>&nbsp;</r>") << "undefined entity";
    QTest::newRow("character reference without ;")
        << QByteArray("<r>&#65</r>") << "not well-formed";
    QTest::newRow("not UTF-8, no declaration") << QByteArray("<r>Caf\xE9</r>") << "not well-formed";
    QTest::newRow("not UTF-8, UTF-8 declared")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>Caf\xE9</r>")
        << "not well-formed";
    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // \x escape.
    QTest::newRow("C0 control character") << QByteArray("<r>a\x0B"
                                                        "b</r>")
                                          << "not well-formed";
    // The length is given because the constructor would otherwise stop at the zero byte: 3 for the
    // start tag, 3 for the content and 4 for the end tag.
    QTest::newRow("NUL character") << QByteArray("<r>a\0b</r>", 10) << "not well-formed";
    QTest::newRow("reference to a character XML does not allow")
        << QByteArray("<r>&#xD800;</r>") << "reference to invalid character number";
    QTest::newRow("-- inside a comment")
        << QByteArray("<r><!-- a -- b --></r>") << "not well-formed";
    QTest::newRow("]]> in text") << QByteArray("<r>a]]>b</r>") << "not well-formed";
    QTest::newRow("duplicate attribute")
        << QByteArray("<r a=\"1\" a=\"2\"/>") << "duplicate attribute";
    QTest::newRow("declaration without version")
        << QByteArray("<?xml?><r/>") << "XML declaration not well-formed";
    QTest::newRow("declaration not at the start")
        << QByteArray(" <?xml version=\"1.0\"?><r/>")
        << "XML or text declaration not at start of entity";
    QTest::newRow("invalid UTF-16")
        << QByteArray("\xFF\xFE<\0r\0>\0\0\xDC</\0r\0>\0", 18) << "not well-formed";
    QTest::newRow("unknown encoding")
        << QByteArray("<?xml version=\"1.0\" encoding=\"x-no-such-code-page\"?><r/>")
        << "unknown encoding";
    // This body is plain ASCII, yet the declared name is enough to refuse it, with the same reason
    // as for an unknown encoding.
    QTest::newRow("multi-byte code page")
        << QByteArray("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><r/>") << "unknown encoding";
    QTest::newRow("UTF-32") << QByteArray("\0\0\0<\0\0\0r\0\0\0/\0\0\0>", 16) << "not well-formed";
    QTest::newRow("entity declaration") << QByteArray("<!DOCTYPE r [<!ENTITY x 'y'>]><r>&x;</r>")
                                        << "an entity declaration, which is not supported";
    // The declaration alone is refused, whether or not the entity is used, so no entity is ever
    // expanded.
    QTest::newRow("entity declaration, never referred to")
        << QByteArray("<!DOCTYPE r [<!ENTITY x 'y'>]><r/>")
        << "an entity declaration, which is not supported";
    // The document type names a file but declares nothing itself. The refusal comes from the
    // reference to x and has its own wording, unlike the "undefined entity" above.
    QTest::newRow("external entity")
        << QByteArray("<!DOCTYPE r SYSTEM \"file:///etc/passwd\"><r>&x;</r>")
        << "a reference to the undeclared entity \"x\"";
    // The expected text takes its number from ExpatReader::MaxDepth, so the row follows a changed
    // limit as long as it stays below 100,000.
    QTest::newRow("100,000 nested elements")
        << nested(100000)
        << QStringLiteral("elements are nested more than %1 deep").arg(ExpatReader::MaxDepth);
}

void TestXmlReading::refuses() {
    QFETCH(QByteArray, text);
    QFETCH(QString, reason);

    XmlDocument document;
    // Puts a tree in place first, so that the checks at the end prove a failed load also drops
    // what the document held before.
    document.load("<old/>");
    try {
        document.load(text);
        QFAIL("the document was read");
    } catch (const XmlDocumentError &error) {
        QVERIFY2(error.message().startsWith(QLatin1String("XML parse error at line ")),
                 qPrintable(error.message()));
        QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
    }
    // The document must be left empty and closed, neither showing the old tree or a partial one
    // nor waiting for more pieces.
    QVERIFY(!document.hasNodes());
    QVERIFY(!document.documentElement());
    QVERIFY(!document.isLoading());
}

void TestXmlReading::refusalMidwayDropsWhatWasRead() {
    XmlDocument document;
    document.beginLoad();
    document.feed("<r><site><name>A</name></site>");
    // The bare "&" makes this piece malformed, yet feed does not throw. Until finishLoad the
    // document counts as loading and shows no nodes, not even the complete site A.
    document.feed("<site><name>AT&T</name>");
    QVERIFY(document.isLoading());
    QVERIFY(!document.hasNodes());
    // Pieces after the refusal are not read; the refusal comes when the body is complete.
    document.feed("</site></r>");
    QVERIFY_THROWS_EXCEPTION(XmlDocumentError, document.finishLoad());
    QVERIFY(!document.hasNodes());
    QVERIFY(!document.isLoading());
    // The document reads the next body as usual.
    document.load("<r/>");
    QCOMPARE(dump(document.document()), QStringLiteral("D{E r}"));
}

void TestXmlReading::readsALargeBodyTheSameInAnyPieces_data() {
    QTest::addColumn<QList<qsizetype>>("pieceSizes");
    // The reader gathers small pieces into blocks of 64 KiB before expat reads them: pieces
    // that fill a block exactly, that run past it, that are larger than a block, and small
    // and large ones in turn.
    using Sizes = QList<qsizetype>;
    QTest::newRow("1") << Sizes{1};
    QTest::newRow("4096") << Sizes{4096};
    // One byte short of a block, so the block is completed by the first byte of the next piece.
    QTest::newRow("65535") << Sizes{65535};
    QTest::newRow("65536") << Sizes{65536};
    QTest::newRow("65537") << Sizes{65537};
    // More than three blocks at once: 3 * 65536 = 196608, with 3392 bytes left over.
    QTest::newRow("200000") << Sizes{200000};
    // The large piece arrives while 1000 bytes are still waiting, and those must be read first to
    // keep the order.
    QTest::newRow("1000, 70000") << Sizes{1000, 70000};
    // 60000 + 7000 = 67000 runs past the block by 1464 bytes.
    QTest::newRow("60000, 7000") << Sizes{60000, 7000};
}

void TestXmlReading::readsALargeBodyTheSameInAnyPieces() {
    QFETCH(QList<qsizetype>, pieceSizes);
    QByteArray text = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<r>";
    // A site takes 80 to 83 bytes depending on its number, so 300 KiB needs about 3,700 of them
    // and spans more than four blocks. The block ends fall at different places within a site,
    // among them references, line ends and CDATA.
    for (int i = 0; text.size() < 300 * 1024; ++i)
        text += "<site><name>Caf\xE9 &amp; \x80 " + QByteArray::number(i) +
                "</name><!-- c --><row>a\r\nb<![CDATA[<x>]]></row></site>";
    text += "</r>";
    XmlDocument whole;
    whole.load(text);
    const QString nodes = dump(whole.document());
    // Guards the comparison below, which two equally wrong trees would also pass: the reference
    // has to be decoded correctly and reach site 3000.
    QVERIFY(nodes.contains(QStringLiteral("Caf\u00E9 & \u20AC 3000")));

    XmlDocument document;
    document.beginLoad();
    qsizetype at = 0;
    for (qsizetype turn = 0; at < text.size(); ++turn) {
        // Sizes are used in rotation, e.g. 1000, 70000, 1000 and so on, and the last piece is cut
        // to what is left.
        const qsizetype size = qMin(pieceSizes[turn % pieceSizes.size()], text.size() - at);
        document.feed(QByteArrayView(text).sliced(at, size));
        at += size;
    }
    document.finishLoad();
    QCOMPARE(dump(document.document()), nodes);
}

VANTIRO_TEST_CLASS(TestXmlReading)

#include "TestXmlReading.moc"
