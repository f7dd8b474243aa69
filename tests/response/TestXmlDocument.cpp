/*
 * Checks XmlDocument as its callers see it: which encoding a body is read in, which nodes are
 * kept, when the document counts as active, and how XmlFields reads from the nodes. Most tests
 * load a small body, take the document element and ask XmlFields for a child by name. Bodies that
 * do not parse are not the subject here; failures are expected from the field and header lookups,
 * which throw XmlDocumentError on well-formed bodies that lack what is asked for or hold something
 * else.
 */
#include "ResponseTests.h"
#include "TestClass.h"

#include "response/XmlDocument.h"
#include "response/XmlDocumentError.h"
#include "response/XmlFields.h"

#include <QTest>

namespace {

// The name of the first site, as the report loader reads it.
QString firstSiteName(const XmlDocument &document) {
    // The document element is taken whatever its name, while body, site and name must match. As
    // the name is Required, a body without it throws instead of giving an empty text that would
    // only look like a wrong one.
    const XmlNode body = XmlFields::childElement(document.documentElement(), "body");
    const XmlNode site = XmlFields::childElement(body, "site");
    return XmlFields::fieldText(site, "name", XmlFields::Presence::Required);
}

} // namespace

class TestXmlDocument : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void detectsEncoding_data();
    void detectsEncoding();
    void dropsWhitespaceOnlyText();
    void keepsCommentsAndProcessingInstructions();
    void activeState();
    void readsFields_data();
    void readsFields();
    void rejectsFieldsWithOtherContent_data();
    void rejectsFieldsWithOtherContent();
    void findsHeader();
    void missingHeaderFails_data();
    void missingHeaderFails();
};

void TestXmlDocument::detectsEncoding_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("name");

    // The euro sign is there on purpose: the windows-1252 sample would give another character for
    // it if read as ISO-8859-1, while the accented letter is the same in both.
    const QString cafe = QStringLiteral("Caf\u00E9 \u20AC 5");
    // If the sample file cannot be opened, responseSample stops the whole test program through
    // qFatal rather than failing this row.
    QTest::newRow("windows-1252 declared") << responseSample("windows-1252.xml") << cafe;
    QTest::newRow("UTF-16 LE with byte order mark") << responseSample("utf-16le.xml") << cafe;
    QTest::newRow("UTF-16 BE with byte order mark") << responseSample("utf-16be.xml") << cafe;
    QTest::newRow("ISO-8859-1 declared, single quotes")
        << QByteArray("<?xml version='1.0' encoding='ISO-8859-1'?><r><body><site><name>Caf\xE9"
                      "</name></site></body></r>")
        << QStringLiteral("Caf\u00E9");
    QTest::newRow("UTF-8 declared")
        << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><r><body>"
                      "<site><name>Caf\xC3\xA9</name></site></body></r>")
        << QStringLiteral("Caf\u00E9");
    // XML prescribes UTF-8 when there is neither a declaration nor a byte order mark. Read with a
    // single-byte code page, 0xC3 0xA9 would turn into two characters instead of one.
    QTest::newRow("no declaration is UTF-8")
        << QByteArray("<r><body><site><name>Caf\xC3\xA9</name></site></body></r>")
        << QStringLiteral("Caf\u00E9");
}

void TestXmlDocument::detectsEncoding() {
    QFETCH(QByteArray, body);
    QFETCH(QString, name);

    XmlDocument document;
    document.load(body);
    // Nobody called setActive here, so load alone has to make the document active.
    QVERIFY(document.isActive());
    QVERIFY(document.hasNodes());
    QCOMPARE(firstSiteName(document), name);
}

void TestXmlDocument::dropsWhitespaceOnlyText() {
    XmlDocument document;
    // Four runs of white space surround the three elements. Had one been kept as a text node, the
    // loop below would collect an additional entry and the comparison would fail.
    document.load("<r>\n    <a>x</a>\n    <b> </b>\n\t<c> y </c>\n</r>");
    const XmlNode root = document.documentElement();
    QStringList children;
    for (XmlNode node = root.firstChild(); node; node = node.nextSibling())
        children << QString::fromUtf8(node.name());
    QCOMPARE(children, QStringList({"a", "b", "c"}));
    // The blank is dropped even where it is the element's whole content, so the field is present,
    // which satisfies Required, yet empty.
    QCOMPARE(XmlFields::fieldText(root, "b", XmlFields::Presence::Required), QString());
    // Text with more than white space is kept unchanged, blanks included.
    QCOMPARE(XmlFields::fieldText(root, "c", XmlFields::Presence::Required), QStringLiteral(" y "));
}

void TestXmlDocument::keepsCommentsAndProcessingInstructions() {
    XmlDocument document;
    document.load("<?xml version=\"1.0\"?><r><!-- note --><?marker here?><a/></r>");
    const XmlNode first = document.documentElement().firstChild();
    QCOMPARE(first.kind(), XmlNode::Kind::Comment);
    QCOMPARE(QString::fromUtf8(first.value()), QStringLiteral(" note "));
    QCOMPARE(first.nextSibling().kind(), XmlNode::Kind::ProcessingInstruction);
    QCOMPARE(first.nextSibling().nextSibling().kind(), XmlNode::Kind::Element);
}

void TestXmlDocument::activeState() {
    XmlDocument document;
    QVERIFY(!document.isActive());
    QVERIFY(!document.hasNodes());
    document.setActive(true);
    document.load("<r><a/></r>");
    QVERIFY(document.hasNodes());
    // Emptying the document and deactivating it are separate: clear drops the nodes but leaves the
    // document active.
    document.clear();
    QVERIFY(!document.hasNodes());
    QVERIFY(document.isActive());
    // Gives the document nodes again, so that the checks below show setActive(false) dropping
    // them.
    document.load("<r/>");
    document.setActive(false);
    QVERIFY(!document.isActive());
    QVERIFY(!document.hasNodes());
}

void TestXmlDocument::readsFields_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");

    // Fields are plain text: the comma stays and nothing is converted to a number.
    QTest::newRow("text") << QByteArray("<r><f>1,234</f></r>") << QStringLiteral("1,234");
    QTest::newRow("no content") << QByteArray("<r><f/></r>") << QString();
    QTest::newRow("start and end tag") << QByteArray("<r><f></f></r>") << QString();
    QTest::newRow("CDATA section")
        << QByteArray("<r><f><![CDATA[a <b> & c]]></f></r>") << QStringLiteral("a <b> & c");
    QTest::newRow("references") << QByteArray("<r><f>a&amp;b&#233;</f></r>")
                                << QStringLiteral("a&b\u00E9");
    QTest::newRow("first of two") << QByteArray("<r><f>one</f><f>two</f></r>")
                                  << QStringLiteral("one");
    // An element whose name differs only in case is passed over, even though it comes first.
    QTest::newRow("name compared exactly")
        << QByteArray("<r><F>upper</F><f>lower</f></r>") << QStringLiteral("lower");
    // Empty text is the answer only because the test asks with Presence::Optional. With Required
    // the same lookup throws, as the last row of the next table shows.
    QTest::newRow("missing") << QByteArray("<r><g>x</g></r>") << QString();
}

void TestXmlDocument::readsFields() {
    QFETCH(QByteArray, body);
    QFETCH(QString, text);

    XmlDocument document;
    document.load(body);
    QCOMPARE(XmlFields::fieldText(document.documentElement(), "f", XmlFields::Presence::Optional),
             text);
}

// A field may hold nothing, one text or one CDATA section. The rows below each break that rule,
// except the last, where the field is absent.
void TestXmlDocument::rejectsFieldsWithOtherContent_data() {
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("child element") << QByteArray("<r><f><b>1</b></f></r>");
    QTest::newRow("comment beside text") << QByteArray("<r><f>1<!-- c --></f></r>");
    QTest::newRow("comment alone") << QByteArray("<r><f><!-- c --></f></r>");
    // Both parts are text, but they are not joined to "12"; a second node of whatever kind makes
    // the field unreadable.
    QTest::newRow("text and CDATA") << QByteArray("<r><f>1<![CDATA[2]]></f></r>");
    QTest::newRow("processing instruction") << QByteArray("<r><f><?p x?></f></r>");
    QTest::newRow("required and missing") << QByteArray("<r/>");
}

void TestXmlDocument::rejectsFieldsWithOtherContent() {
    QFETCH(QByteArray, body);

    XmlDocument document;
    document.load(body);
    // The body is loaded outside this check, so a parse error cannot be mistaken for the expected
    // exception of the field lookup.
    QVERIFY_THROWS_EXCEPTION(XmlDocumentError, XmlFields::fieldText(document.documentElement(), "f",
                                                                    XmlFields::Presence::Required));
}

void TestXmlDocument::findsHeader() {
    XmlDocument document;
    // A processing instruction and a comment that mention "header", and another element, come
    // before the real one, so neither the first child nor a mere mention will do. Of the two
    // headers the first counts, recognised by its eid of 0.
    document.load("<anything><?header not this?><!-- header --><body/><header><eid>0</eid>"
                  "<action/></header><header><eid>1</eid></header></anything>");
    const XmlNode header = XmlFields::header(document);
    QCOMPARE(XmlFields::fieldText(header, "eid", XmlFields::Presence::Required),
             QStringLiteral("0"));
    // An element that is present but empty satisfies Required; only the absent "msg" below throws.
    QCOMPARE(XmlFields::fieldText(header, "action", XmlFields::Presence::Required), QString());
    QVERIFY_THROWS_EXCEPTION(XmlDocumentError,
                             XmlFields::fieldText(header, "msg", XmlFields::Presence::Required));
}

void TestXmlDocument::missingHeaderFails_data() {
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("no header") << QByteArray("<r><body/></r>");
    // Only a child of the document element counts, so the search must not go deeper.
    QTest::newRow("header below another element") << QByteArray("<r><x><header/></x></r>");
    QTest::newRow("empty document") << QByteArray();
}

void TestXmlDocument::missingHeaderFails() {
    QFETCH(QByteArray, body);

    XmlDocument document;
    // Loading an empty body would itself throw for want of an element. Skipping the load asks for
    // the header in a document that was never filled.
    if (!body.isEmpty())
        document.load(body);
    QVERIFY_THROWS_EXCEPTION(XmlDocumentError, XmlFields::header(document));
}

VANTIRO_TEST_CLASS(TestXmlDocument)

#include "TestXmlDocument.moc"
