#include "shell/DesktopAlertWindow.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

namespace {
const QColor BodyTop(214, 226, 245);
const QColor BodyBottom(230, 237, 249);
const QColor Strip(0, 48, 148);
const QColor Frame(128, 128, 128);
const QColor Navy(0, 0, 128);
constexpr int StripHeight = 8;

QFont alertFont(bool bold) {
    QFont font = QApplication::font();
    font.setPointSize(8);
    font.setBold(bold);
    return font;
}
} // namespace

DesktopAlertWindow::DesktopAlertWindow(const QString &header, const QString &message,
                                       const QPixmap &picture)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus)
    , m_picture(new QLabel(this))
    , m_header(new QLabel(header, this))
    , m_message(new QLabel(this))
    , m_close(new QToolButton(this)) {
    setObjectName(QStringLiteral("DesktopAlert"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(250, 100);

    m_picture->setObjectName(QStringLiteral("Picture"));
    m_picture->setPixmap(picture);
    m_picture->setGeometry(8, 14, 32, 32);

    m_header->setObjectName(QStringLiteral("Header"));
    m_header->setTextFormat(Qt::PlainText);
    m_header->setFont(alertFont(true));
    m_header->setGeometry(44, 12, 180, 16);

    m_message->setObjectName(QStringLiteral("Message"));
    setMessageText(message);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont linkFont = alertFont(false);
    linkFont.setUnderline(true);
    m_message->setFont(linkFont);
    QPalette linkPalette = m_message->palette();
    linkPalette.setColor(QPalette::WindowText, Navy);
    m_message->setPalette(linkPalette);
    m_message->setCursor(Qt::PointingHandCursor);
    m_message->setGeometry(44, 28, 202, 70);
    m_message->installEventFilter(this);

    m_close->setObjectName(QStringLiteral("CloseButton"));
    m_close->setAutoRaise(true);
    m_close->setFocusPolicy(Qt::NoFocus);
    m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_close->setIconSize(QSize(10, 10));
    m_close->setGeometry(230, 12, 16, 16);
    connect(m_close, &QToolButton::clicked, this, &DesktopAlertWindow::closeClicked);
}

QString DesktopAlertWindow::headerText() const {
    return m_header->text();
}

QString DesktopAlertWindow::messageText() const {
    return m_message->text();
}

void DesktopAlertWindow::setMessageText(const QString &text) {
    // Messages break lines with a line feed followed by a carriage return; the carriage
    // return would otherwise be drawn as a glyph of its own.
    m_message->setText(QString(text).remove(QLatin1Char('\r')));
}

void DesktopAlertWindow::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    QLinearGradient body(0, StripHeight, 0, height());
    body.setColorAt(0, BodyTop);
    body.setColorAt(1, BodyBottom);
    painter.fillRect(rect(), body);
    painter.fillRect(QRect(0, 0, width(), StripHeight), Strip);
    painter.setPen(Frame);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

bool DesktopAlertWindow::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_message && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton &&
            m_message->rect().contains(mouse->position().toPoint())) {
            Q_EMIT messageClicked();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
