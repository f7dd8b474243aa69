#pragma once

#include <QByteArrayView>
#include <QString>
#include <memory>

class XmlTree;

// Reads one XML document with expat into a node table, piece by piece as it arrives.
//
// The table gets, in document order: elements, text, CDATA sections, comments and processing
// instructions. Text made only of white space is dropped; the text an element begins with is
// the element's value rather than a node; references are resolved and line ends normalised as
// XML requires. Attributes, the XML declaration and a document type declaration are read and
// checked but not kept.
//
// Refused, besides what expat refuses as not well-formed: an entity declaration (nothing is
// ever expanded, nothing external is ever read), a reference to an entity nobody declared, an
// encoding that is neither one of expat's own nor a single-byte code page the system knows,
// and a document past the limits below. After a refusal the table is left as it stands and
// every further piece is ignored.
class ExpatReader {
public:
    // The largest body read.
    static constexpr qsizetype MaxBodyBytes = 256 * 1024 * 1024;
    // The deepest nesting of elements; the report needs five levels.
    static constexpr int MaxDepth = 256;
    // The most nodes a document may make (a table of 256 MiB).
    static constexpr quint32 MaxNodes = 1u << 24;

    // tree must be empty and outlive the reader; its document node is made here.
    explicit ExpatReader(XmlTree &tree);
    ~ExpatReader();
    ExpatReader(const ExpatReader &) = delete;
    ExpatReader &operator=(const ExpatReader &) = delete;

    // Reads the next piece of the body. False once the document has been refused.
    bool feed(QByteArrayView piece);
    // Ends the body: false when the document is refused or not complete.
    bool finish();

    bool refused() const;
    // Why the document was refused, where expat was when it happened.
    QString error() const;

    class State;

private:
    std::unique_ptr<State> m_state;
};
