#include "shell/SvgIconEngine.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

SvgIconEngine::SvgIconEngine(QString fileName)
    : m_fileName(std::move(fileName)) {}

SvgIconEngine::~SvgIconEngine() = default;

void SvgIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode,
                          QIcon::State state) {
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(rect, scaledPixmap(rect.size() * scale, mode, state, scale));
}

QPixmap SvgIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) {
    return scaledPixmap(size, mode, state, 1.0);
}

// size is in device pixels already (QIcon::pixmap() multiplies it by the ratio).
QPixmap SvgIconEngine::scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State,
                                    qreal scale) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    if (!m_renderer)
        m_renderer = std::make_unique<QSvgRenderer>(m_fileName);
    {
        QPainter painter(&pixmap);
        m_renderer->render(&painter, QRectF(QPointF(0, 0), QSizeF(pixmap.size())));
    }
    pixmap.setDevicePixelRatio(scale);
    if (mode == QIcon::Disabled || mode == QIcon::Selected) {
        QStyleOption option;
        if (QApplication::instance())
            option.palette = QApplication::palette();
        pixmap = QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
    }
    return pixmap;
}

QSize SvgIconEngine::actualSize(const QSize &size, QIcon::Mode, QIcon::State) {
    return size;
}

// Up to 64: the window's icon on X11 is rendered at every size listed before the window first
// shows, and 128 and 256 would take most of the start-up's time. Desktops that show icons
// larger than that take them from the desktop entry's themed icon.
QList<QSize> SvgIconEngine::availableSizes(QIcon::Mode, QIcon::State) {
    QList<QSize> sizes;
    for (const int size : {16, 22, 24, 32, 48, 64})
        sizes << QSize(size, size);
    return sizes;
}

QIconEngine *SvgIconEngine::clone() const {
    return new SvgIconEngine(m_fileName);
}

QString SvgIconEngine::key() const {
    return QStringLiteral("VantiroSvgIconEngine");
}
