#pragma once

#include <QProxyStyle>

// A password field's style: the desktop's, with every character shown as '*'.
class PasswordMaskStyle : public QProxyStyle {
    Q_OBJECT

public:
    static constexpr char16_t MaskCharacter = u'*';

    // Takes ownership of base; null stands for the desktop's default style.
    explicit PasswordMaskStyle(QStyle *base = nullptr);

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
                  const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
};
