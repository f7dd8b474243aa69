/*
 * Answers the hint for the password character itself and passes all other hints on to the base
 * style.
 */
#include "look/PasswordMaskStyle.h"

PasswordMaskStyle::PasswordMaskStyle(QStyle *base)
    : QProxyStyle(base) {}

int PasswordMaskStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                                 QStyleHintReturn *returnData) const {
    if (hint == SH_LineEdit_PasswordCharacter)
        return MaskCharacter;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
