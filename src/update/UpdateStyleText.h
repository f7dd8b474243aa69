#pragma once

#include <QString>

// Turns a message with style tags into rich text for a message box. "[b]" and "[B]" start
// bold, "[i]"/"[I]" italics, "[u]"/"[U]" underlining, a colour name in capitals ("[NAVY]",
// "[RED]", ...) a colour; "[]" and "[DEF]" end every style started before. Any other text in
// brackets stays as it is. The rest of the text is escaped, and its line breaks (CR LF, LF,
// CR) become "<br>".
class UpdateStyleText {
public:
    static QString toRichText(const QString &text);
};
