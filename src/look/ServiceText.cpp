/*
 * Makes texts fit for display by limiting their length and replacing control characters. line and
 * lines both start from cut and differ in how they treat line breaks; show puts the result of
 * lines into a label. breakableAnywhere stands apart: it neither cuts nor cleans, but adds break
 * points to wide words.
 */
#include "look/ServiceText.h"

#include <QFontMetrics>
#include <QLabel>

namespace {

constexpr QChar Ellipsis(0x2026);
constexpr QChar ZeroWidthSpace(0x200B);

bool isControl(QChar c) {
    return c.category() == QChar::Other_Control;
}

} // namespace

QString ServiceText::cut(QStringView text, qsizetype limit) {
    if (text.size() <= limit)
        return text.toString();
    if (limit <= 0)
        return QString();
    // One place is kept for the ellipsis: "abcdef" at limit 4 becomes "abc…". Dropping a split
    // surrogate pair's first half makes the result one shorter still.
    QString shown = text.left(limit - 1).toString();
    if (!shown.isEmpty() && shown.back().isHighSurrogate())
        shown.chop(1);
    return shown + Ellipsis;
}

QString ServiceText::line(QStringView text, qsizetype limit) {
    QString shown = cut(text, limit);
    for (QChar &c : shown)
        if (isControl(c))
            c = u' ';
    return shown;
}

QString ServiceText::lines(QStringView text, qsizetype limit) {
    QString shown;
    shown.reserve(qMin(text.size(), limit));
    for (const QChar c : cut(text, limit)) {
        // Dropped after the cut, so carriage returns still count towards the limit.
        if (c == u'\r')
            continue;
        shown += c == u'\n' || !isControl(c) ? c : QChar(u' ');
    }
    return shown;
}

void ServiceText::show(QLabel *label, QStringView text, qsizetype limit) {
    label->setTextFormat(Qt::PlainText);
    label->setText(lines(text, limit));
}

QString ServiceText::breakableAnywhere(QStringView text, const QFontMetrics &metrics, int width) {
    QString result;
    result.reserve(text.size());
    qsizetype wordStart = 0;
    auto addWord = [&](qsizetype end) {
        const QStringView word = text.mid(wordStart, end - wordStart);
        // Runs of blanks give empty words here, which add nothing.
        if (metrics.horizontalAdvance(word.toString()) <= width) {
            result += word;
            return;
        }
        for (qsizetype i = 0; i < word.size(); ++i) {
            // A too wide "abc" gets two break points, one after a and one after b.
            result += word[i];
            // Not inside a character beyond 16 bits, before a mark that belongs to it, nor
            // after the word's last character.
            if (i + 1 < word.size() && !word[i].isHighSurrogate() && !word[i + 1].isMark())
                result += ZeroWidthSpace;
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isSpace()) {
            addWord(i);
            result += text[i];
            wordStart = i + 1;
        }
    }
    // The last word has no blank after it to trigger the loop's call.
    addWord(text.size());
    return result;
}
