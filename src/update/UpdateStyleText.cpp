/*
 * Walks the message once from left to right, writing rich text as it goes. A recognised tag writes
 * its opening element and puts the matching closing one on a stack; a reset tag or the end of the
 * text empties that stack. Whatever is not a recognised tag goes through the escaping at the
 * bottom of the loop, one character at a time.
 */
#include "update/UpdateStyleText.h"

#include <QHash>
#include <QStringList>

namespace {

// Looked up with the tag as written, so "[navy]" is no colour and stays in the text.
const QHash<QString, QString> &colours() {
    static const QHash<QString, QString> table{
        {QStringLiteral("BLACK"), QStringLiteral("#000000")},
        {QStringLiteral("MAROON"), QStringLiteral("#800000")},
        {QStringLiteral("GREEN"), QStringLiteral("#008000")},
        {QStringLiteral("OLIVE"), QStringLiteral("#808000")},
        {QStringLiteral("NAVY"), QStringLiteral("#000080")},
        {QStringLiteral("PURPLE"), QStringLiteral("#800080")},
        {QStringLiteral("TEAL"), QStringLiteral("#008080")},
        {QStringLiteral("GRAY"), QStringLiteral("#808080")},
        {QStringLiteral("RED"), QStringLiteral("#ff0000")},
        {QStringLiteral("BLUE"), QStringLiteral("#0000ff")},
    };
    return table;
}

} // namespace

QString UpdateStyleText::toRichText(const QString &text) {
    QString out;
    QStringList open; // closing tags of the styles in force, innermost last
    // Takes the closing tags from the end, so elements close in the reverse order of their opening
    // and stay properly nested.
    auto closeAll = [&] {
        while (!open.isEmpty())
            out += open.takeLast();
    };

    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == u'[') {
            const qsizetype end = text.indexOf(u']', i + 1);
            // Without a closing bracket the search gives -1, and the "[" is written as an ordinary
            // character.
            if (end > 0) {
                const QString tag = text.mid(i + 1, end - i - 1);
                const QString lower = tag.toLower();
                bool known = true;
                if (tag.isEmpty() || tag == QLatin1String("DEF")) {
                    closeAll();
                } else if (lower == QLatin1String("b") || lower == QLatin1String("i") ||
                           lower == QLatin1String("u")) {
                    out += u'<' + lower + u'>';
                    open << QStringLiteral("</") + lower + u'>';
                } else if (colours().contains(tag)) {
                    out += QStringLiteral("<span style=\"color:%1\">").arg(colours().value(tag));
                    open << QStringLiteral("</span>");
                } else {
                    // Just the "[" is then written and scanning goes on right after it, so in
                    // "[x[b]" the unknown "x[b" still lets "[b]" start bold.
                    known = false;
                }
                if (known) {
                    i = end + 1;
                    continue;
                }
            }
        }
        if (c == u'\r' || c == u'\n') {
            out += QStringLiteral("<br>");
            // Skips the LF of a CR LF pair, which would otherwise give two line breaks.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
        } else if (c == u'<') {
            out += QStringLiteral("&lt;");
        } else if (c == u'>') {
            out += QStringLiteral("&gt;");
        } else if (c == u'&') {
            out += QStringLiteral("&amp;");
        } else if (c == u'"') {
            out += QStringLiteral("&quot;");
        } else {
            out += c;
        }
        ++i;
    }
    closeAll();
    return out;
}
