#include "shell/BoxTitleRoom.h"

#include "look/LayoutScale.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace {
// An icon and three buttons of about 24 pixels each with the gaps between them, as the common
// window managers draw them for an 8 point font.
constexpr int DesignedDecorationWidth = 112;
} // namespace

int BoxTitleRoom::width(const QString &title, const QFont &font) {
    QFont bold = font;
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(title) +
           LayoutScale(font).pixels(DesignedDecorationWidth);
}

void BoxTitleRoom::reserve(QMessageBox &box) {
    // The box fixes its own size from its layout's minimum as it shows: a spacer across the
    // whole grid makes that minimum.
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    const int room = width(box.windowTitle(), QApplication::font()) -
                     (box.contentsMargins().left() + box.contentsMargins().right() +
                      grid->contentsMargins().left() + grid->contentsMargins().right());
    grid->addItem(new QSpacerItem(room, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}
