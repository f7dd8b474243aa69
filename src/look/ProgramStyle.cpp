/*
 * Wraps a base style and steps in at three points. Each override tests for its own case and passes
 * anything else on to QProxyStyle, which asks the base style. The arrows come from ActionIcon and
 * the frame's colour from ThemeColors, worked out from the palette at each call, so no colour is
 * kept here that a change of palette would leave stale.
 */
#include "look/ProgramStyle.h"

#include "look/ActionIcon.h"
#include "look/ThemeColors.h"

#include <QApplication>
#include <QGroupBox>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>

namespace {

// Fusion's space between a group box's title and its frame.
constexpr int FusionFrameTopMargin = 3;
// In pixels, for both directions of the rounded corners.
constexpr qreal FrameCornerRadius = 2.0;
// Fusion's faint shade over the inside of the frame.
constexpr QColor InsideShade(0, 0, 0, 3);

// The name is compared without regard to case, so "Fusion" and "fusion" both match.
bool isFusion(const QStyle *style) {
    return style->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
}

} // namespace

ProgramStyle::ProgramStyle(QStyle *base)
    : QProxyStyle(base) {}

int ProgramStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                            QStyleHintReturn *returnData) const {
    if (hint == SH_LineEdit_PasswordCharacter)
        return PasswordCharacter;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QIcon ProgramStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                                 const QWidget *widget) const {
    const bool arrows = standardIcon == SP_ToolBarHorizontalExtensionButton ||
                        standardIcon == SP_ToolBarVerticalExtensionButton;
    if (!arrows || ActionIcon::desktopHasIconTheme())
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    // The option describes what is being drawn, so its palette comes first. Both pointers may be
    // null, as they are by default; the application's palette serves then.
    const QPalette palette = option   ? option->palette
                             : widget ? widget->palette()
                                      : QApplication::palette();
    return ActionIcon::drawn(standardIcon == SP_ToolBarHorizontalExtensionButton
                                 ? ActionIcon::More
                                 : ActionIcon::MoreBelow,
                             palette.color(QPalette::ButtonText));
}

void ProgramStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                 QPainter *painter, const QWidget *widget) const {
    // The base style is asked because the frame's position below follows Fusion's layout; under
    // another style the frame could miss the title and contents.
    if (element == PE_FrameGroupBox && isFusion(baseStyle()))
        drawGroupBoxFrame(option, painter, widget);
    else
        QProxyStyle::drawPrimitive(element, option, painter, widget);
}

QColor ProgramStyle::groupBoxFrameColour(const QPalette &palette) {
    // A white window with black text gives about 230 of 255 in each channel, a light grey; a black
    // window with white text gives about 25, a dark one.
    return ThemeColors::mixed(palette.color(QPalette::Window), palette.color(QPalette::WindowText),
                              0.1);
}

// Where Fusion draws it: below the title, one pixel in from the left and top.
void ProgramStyle::drawGroupBoxFrame(const QStyleOption *option, QPainter *painter,
                                     const QWidget *widget) const {
    const auto *box = qobject_cast<const QGroupBox *>(widget);
    int top = FusionFrameTopMargin;
    // Room for a title is left out only for a QGroupBox that has neither title nor check box; a
    // null or other widget gets it. With an indicator 14 pixels high and a font of 17, top is 3 +
    // 17 = 20.
    if (!box || box->isCheckable() || !box->title().isEmpty())
        top += qMax(pixelMetric(PM_ExclusiveIndicatorHeight, option, widget),
                    option->fontMetrics.height());
    // The half pixels put the line on pixel centres, so anti-aliasing does not spread it over two
    // rows. With top 20 and a box of 100 by 80 at the origin, the outline runs from (1.5, 21.5) to
    // (99.5, 79.5).
    const QRectF frame =
        QRectF(option->rect.adjusted(1, top + 1, 0, 0)).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(frame, FrameCornerRadius, FrameCornerRadius);
    // The painter belongs to the caller, who gets it back with its own pen, brush and render
    // hints.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(groupBoxFrameColour(option->palette), 1));
    painter->setBrush(InsideShade);
    painter->drawPath(outline);
    painter->restore();
}
