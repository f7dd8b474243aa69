#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>

// One line of a settings file, as byte offsets into the file's content, and what it is: a
// section header "[name]", a key line "key=value", or anything else (comments starting with
// ";", blank lines, text without "=") that is kept but not used.
struct IniLine {
    enum Kind { Other, Section, Key };

    // The longest value reading gives, in characters.
    static constexpr int MaxValueLength = 2047;

    qsizetype begin = 0; // [begin, end) is the text without its line break
    qsizetype end = 0;
    qsizetype next = 0; // where the following line starts (end of data for the last line)
    Kind kind = Other;
    QByteArrayView name;   // the section's or key's UTF-8 bytes, without surrounding blanks
    qsizetype equals = -1; // offset of "=" in a key line

    // The line of data that starts at pos.
    static IniLine read(const QByteArray &data, qsizetype pos);

    // A key line's stored text: its bytes after "=".
    QByteArrayView storedText(const QByteArray &data) const {
        return QByteArrayView(data).sliced(equals + 1, end - equals - 1);
    }

    // The value that reading gives for a key line's stored text: without surrounding blanks
    // and one pair of enclosing quotes, cut to MaxValueLength characters.
    static QString valueOf(QByteArrayView storedText);
    // A section or key name as reading finds it in the file: without surrounding blanks. Names
    // asked for are matched in this form too, so that a name written with a blank at its end
    // is found again.
    static QString nameAsRead(const QString &name);

    static bool isBlank(char ch) { return ch == ' ' || ch == '\t'; }
    static bool isBlank(QChar ch) { return ch == u' ' || ch == u'\t'; }

    // Narrows [begin, end) of text (bytes of the file, or a name) to exclude surrounding blanks.
    template <typename Text>
    static void trimBlanks(const Text &text, qsizetype &begin, qsizetype &end) {
        while (begin < end && isBlank(text[begin]))
            ++begin;
        while (end > begin && isBlank(text[end - 1]))
            --end;
    }
};

// Calls visit(line) for every line of data, in order, without keeping a list of them.
template <typename Visit> void forEachIniLine(const QByteArray &data, Visit visit) {
    for (qsizetype pos = 0; pos < data.size();) {
        const IniLine line = IniLine::read(data, pos);
        visit(line);
        pos = line.next;
    }
}
