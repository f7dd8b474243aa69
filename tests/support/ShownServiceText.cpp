/*
 * Searches the application's widgets and actions for texts that hold the marker and returns a
 * description of each rule they break; an empty list means that none was found. Labels are checked
 * for markup, length and control characters, while titles, tooltips and action texts go through
 * the stricter lineFaults().
 */
#include "ShownServiceText.h"

#include "look/ServiceText.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTextDocument>
#include <QWidget>

namespace {

// A line may carry a few words of the program's own around a cut service text.
constexpr qsizetype MostOnALine = ServiceText::LineLimit + 60;
constexpr qsizetype MostInALabel = ServiceText::TextLimit + 200;

// Tabs, carriage returns and DEL count as control characters too; only the line feed can be let
// through.
bool hasControl(const QString &text, bool lineBreaksAllowed) {
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control && !(lineBreaksAllowed && c == u'\n'))
            return true;
    return false;
}

QString nameOf(const QObject *object) {
    return QStringLiteral("%1 \"%2\"")
        .arg(QString::fromLatin1(object->metaObject()->className()), object->objectName());
}

QStringList labelFaults(const QLabel *label) {
    const QString text = label->text();
    if (!text.contains(ShownServiceText::marker()))
        return {};
    QStringList faults;
    // With AutoText the label decides by the content, so the same guess is made here; PlainText
    // passes whatever the text holds.
    const Qt::TextFormat format = label->textFormat();
    if (format == Qt::RichText || format == Qt::MarkdownText ||
        (format == Qt::AutoText && Qt::mightBeRichText(text)))
        faults << nameOf(label) + QStringLiteral(" may read the service's text as markup");
    if (text.size() > MostInALabel)
        faults << nameOf(label) + QStringLiteral(" shows %1 characters").arg(text.size());
    if (hasControl(text, true))
        faults << nameOf(label) + QStringLiteral(" shows a control character");
    return faults;
}

} // namespace

QString ShownServiceText::hostile() {
    // The marker ends at the 26th character, so a text cut anywhere after that is still
    // recognised, and the long tail exceeds the limits if nobody cuts it.
    return QStringLiteral("<img src=\"file:///vt/x.png\"><a href=\"https://x.example/\">Your "
                          "account is closed</a>\x01\x1B[2J\x7F") +
           QString(100000, u'W');
}

// The whole text is measured as one line, and a line break in it is a fault.
QStringList ShownServiceText::lineFaults(const QString &where, const QString &text) {
    if (!text.contains(marker()))
        return {};
    QStringList faults;
    if (text.size() > MostOnALine)
        faults << where + QStringLiteral(" shows %1 characters on a line").arg(text.size());
    if (hasControl(text, false))
        faults << where + QStringLiteral(" shows a control character");
    return faults;
}

QStringList ShownServiceText::faults() {
    QStringList faults;
    // Hidden widgets are in this list as well, so a window need not be showing.
    for (const QWidget *widget : QApplication::allWidgets()) {
        if (widget->isWindow())
            faults << lineFaults(nameOf(widget) + QStringLiteral("'s window title"),
                                 widget->windowTitle());
        faults << lineFaults(nameOf(widget) + QStringLiteral("'s tooltip"), widget->toolTip());
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            faults << labelFaults(label);
        // An action added to several widgets is reported once for each of them.
        for (const QAction *action : widget->actions()) {
            faults << lineFaults(nameOf(action), action->text());
            faults << lineFaults(nameOf(action) + QStringLiteral("'s tooltip"), action->toolTip());
        }
    }
    return faults;
}
