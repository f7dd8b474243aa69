/*
 * Serves an icon as pixmaps painted at the size asked for. paint and pixmap both go through
 * scaledPixmap, which gets the normal form from picture and has the application's style derive the
 * disabled and selected ones. picture looks among the kept pixmaps first and calls the subclass's
 * paintPicture only when none fits.
 */
#include "look/PaintedIconEngine.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

namespace {
// More than the sizes of a window's icon and of the tray's.
constexpr qsizetype KeptPictures = 12;
} // namespace

void PaintedIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode,
                              QIcon::State state) {
    // rect is in logical units: at a ratio of 2, a 16 by 16 rectangle asks for 32 by 32 pixels and
    // is filled at the device's full resolution.
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(rect, scaledPixmap(rect.size() * scale, mode, state, scale));
}

QPixmap PaintedIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) {
    return scaledPixmap(size, mode, state, 1.0);
}

QPixmap PaintedIconEngine::scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State,
                                        qreal scale) {
    QPixmap pixmap = picture(size, scale);
    if (mode == QIcon::Disabled || mode == QIcon::Selected) {
        QStyleOption option;
        option.palette = QApplication::palette();
        pixmap = QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
    }
    return pixmap;
}

QSize PaintedIconEngine::actualSize(const QSize &size, QIcon::Mode, QIcon::State) {
    return size;
}

QPixmap PaintedIconEngine::picture(const QSize &size, qreal scale) {
    for (const QPixmap &painted : std::as_const(m_pictures)) {
        // The ratio has to match too: 32 pixels at ratio 1 and at ratio 2 are kept as separate
        // pixmaps.
        if (painted.size() == size && painted.devicePixelRatio() == scale)
            return painted;
    }
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        paintPicture(painter, size);
    }
    // Set after painting, since a painter on a pixmap with a ratio scales its coordinates, and
    // paintPicture is given device pixels. The block above ends the painter before the pixmap is
    // changed and copied.
    pixmap.setDevicePixelRatio(scale);
    // Painted at sizes that keep changing (an icon drawn into a rectangle being resized), only
    // the latest are kept.
    if (m_pictures.size() == KeptPictures)
        m_pictures.removeFirst();
    m_pictures.append(pixmap);
    return pixmap;
}
