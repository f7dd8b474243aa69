#pragma once

#include <QString>
#include <QStringView>

class QFontMetrics;
class QLabel;

// How every text that comes from the service (a site's name, a row's label, a time stamp, a
// message) is shown: as plain text, never read as markup; without control characters; and cut,
// with "…", to a length the place it goes to can take (a window system refuses a window title
// of megabytes, a tooltip or menu item that long is no use).
class ServiceText {
public:
    // The most characters of a service text within one line: a window title, a tooltip's
    // line, a menu item, a name within a sentence.
    static constexpr qsizetype LineLimit = 100;
    // The most characters of a service text of several lines: a label, an alert, a
    // notification's body.
    static constexpr qsizetype TextLimit = 2000;

    // text on one line: every control character (line breaks too) as a blank, cut at limit.
    static QString line(QStringView text, qsizetype limit = LineLimit);
    // text over lines: line feeds kept, carriage returns dropped, every other control
    // character as a blank, cut at limit.
    static QString lines(QStringView text, qsizetype limit = TextLimit);
    // text cut to at most limit characters, the last of them "…"; never between the two halves
    // of a character beyond 16 bits.
    static QString cut(QStringView text, qsizetype limit);
    // Shows text in label as plain text (lines), whatever the label was set to before.
    static void show(QLabel *label, QStringView text, qsizetype limit = TextLimit);
    // text with a line break allowed anywhere in a word wider than width in metrics' font (a
    // zero-width space after each of its characters), for a box whose label breaks lines only
    // between words. Other words are left as they are.
    static QString breakableAnywhere(QStringView text, const QFontMetrics &metrics, int width);
};
