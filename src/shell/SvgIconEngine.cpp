#include "shell/SvgIconEngine.h"

#include <QPainter>
#include <QSvgRenderer>

SvgIconEngine::SvgIconEngine(QString fileName)
    : m_fileName(std::move(fileName)) {}

SvgIconEngine::~SvgIconEngine() = default;

void SvgIconEngine::paintPicture(QPainter &painter, const QSize &size) {
    if (!m_renderer)
        m_renderer = std::make_unique<QSvgRenderer>(m_fileName);
    m_renderer->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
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
