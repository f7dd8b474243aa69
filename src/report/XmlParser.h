#pragma once

#include "report/XmlTree.h"

// Reads the UTF-8 text of a response document into its nodes, in place: references and line
// ends are resolved inside the text, and the nodes point into it.
//
// What it reads is well-formed XML 1.0 with these rules:
// - comments, processing instructions, CDATA sections and elements become nodes; text made
//   only of white space does not; other text is kept as it stands, blanks included; the text
//   an element begins with is the element's value, later text a node of its own;
// - the five predefined entity references and character references are resolved; an "&" that
//   does not begin one of them stays as it is; a character reference to a character XML does
//   not allow is an error;
// - CR LF and a lone CR become LF in text, CDATA and comments;
// - attributes are checked but not kept; an XML declaration is allowed only at the very start
//   and a document type declaration only before the document element, without an internal
//   subset; neither is kept;
// - there is exactly one document element and no text outside it.
// Anything else throws XmlDocumentError ("XML parse error at offset N: ..."), with the nodes
// then undefined.
class XmlParser {
public:
    static void parse(XmlTree &tree);

    // The end of the name that starts at begin. Names are made of ASCII letters, digits, "_",
    // ":", "-", "." and every byte of a multi-byte UTF-8 character.
    static const char *nameEnd(const char *begin);
};
