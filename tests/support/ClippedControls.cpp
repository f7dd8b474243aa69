/*
 * Measures the texts of a window's controls with their current fonts and sizes and describes those
 * that do not fit. Four loops, one per kind of control, pass their verdicts to the lambda check,
 * which adds a line only for a failure, so an empty list means no cut text was found. Sizes are
 * read as they stand, so the window must be shown and laid out first: labels, buttons and group
 * boxes of a hidden window are skipped.
 */
#include "ClippedControls.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QTabBar>

namespace {

QString withoutMnemonics(QString text) {
    return text.remove(QLatin1Char('&'));
}

} // namespace

QStringList ClippedControls::of(QWidget *window) {
    QStringList clipped;
    auto check = [&clipped](const QWidget *widget, bool fits, const QString &text) {
        if (!fits)
            clipped << QStringLiteral("%1 \"%2\" (%3 x %4)")
                           .arg(widget->objectName(), text)
                           .arg(widget->width())
                           .arg(widget->height());
    };
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        const QRect room = label->contentsRect();
        if (label->wordWrap()) {
            // A wrapped text has no single needed width, so the height it takes at the label's
            // present width decides.
            check(label, label->heightForWidth(label->width()) <= label->height(), label->text());
        } else {
            const QFontMetrics metrics(label->font());
            // contentsRect() leaves out the frame but not the margin, so a text 80 pixels wide
            // with a margin of 4 needs 88.
            const QSize needed =
                metrics.size(Qt::TextShowMnemonic, label->text()) + QSize(2 * label->margin(), 0);
            check(label, needed.width() <= room.width() && needed.height() <= room.height(),
                  label->text());
        }
    }
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (!button->isVisible() || button->text().isEmpty())
            continue;
        // The hint covers the style's frame and padding as well as the text.
        const QSize hint = button->sizeHint();
        check(button, hint.width() <= button->width() && hint.height() <= button->height(),
              withoutMnemonics(button->text()));
    }
    for (QGroupBox *group : window->findChildren<QGroupBox *>()) {
        if (!group->isVisible())
            continue;
        const QFontMetrics metrics(group->font());
        // The comparison is strict: a title exactly as wide as its box counts as cut.
        check(group, metrics.horizontalAdvance(group->title()) < group->width(), group->title());
    }
    for (QTabBar *tabs : window->findChildren<QTabBar *>()) {
        const QFontMetrics metrics(tabs->font());
        const int padding = tabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs);
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabVisible(i))
                check(tabs,
                      metrics.horizontalAdvance(tabs->tabText(i)) + padding <=
                          tabs->tabRect(i).width(),
                      tabs->tabText(i));
    }
    return clipped;
}
