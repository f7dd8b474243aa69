#pragma once

#include <QProxyStyle>

// The desktop's style, made the application's style at start, with three departures:
// - The arrows of the button that shows what no longer fits on a menu or tool bar are drawn as
//   lines in the button's caption colour where the desktop names no icon theme, as the tool
//   bar's own pictures are (see ActionIcon). Qt's are bitmaps for a light palette.
// - Under Fusion, a group box's frame is drawn as a line instead of from Fusion's bitmap, in the
//   same place and, on a light palette, the same grey; on a dark one it follows the palette.
// Both bitmaps would be the first image files the program reads, and reading the first one
// makes Qt load every image-format plugin it has: milliseconds of the start, for nothing shown.
// - A password field shows every character as '*' (styles differ: Fusion shows a bullet).
class ProgramStyle : public QProxyStyle {
    Q_OBJECT

public:
    static constexpr char16_t PasswordCharacter = u'*';

    // Takes ownership of base; null stands for the desktop's default style.
    explicit ProgramStyle(QStyle *base = nullptr);

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
                  const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;

    // The frame's colour: a tenth of the way from the window's colour to its text's.
    static QColor groupBoxFrameColour(const QPalette &palette);

private:
    void drawGroupBoxFrame(const QStyleOption *option, QPainter *painter,
                           const QWidget *widget) const;
};
