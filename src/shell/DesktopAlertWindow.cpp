/*
 * Builds and paints the alert's window and reports clicks on the message and the close button as
 * signals; it does not close itself on either. The constructor creates the child widgets, then
 * applyLayout places them and applyColours picks the text colours. fitMessage, which both
 * applyLayout and setMessageText end with, is the one place that sets the window's size. Sizes
 * come from the application font and colours from the palette, so changeEvent just runs the
 * matching step again when one of them changes.
 */
#include "shell/DesktopAlertWindow.h"

#include "look/LayoutScale.h"
#include "look/ServiceText.h"
#include "look/ThemeColors.h"
#include "shell/NotificationWindowType.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyle>
#include <QToolButton>

namespace {
// These are the colours of the light design. All but Frame go through ThemeColors::adapted with
// the current palette before use; Frame is drawn as it stands.
const QColor BodyTop(214, 226, 245);
const QColor BodyBottom(230, 237, 249);
const QColor Strip(0, 48, 148);
const QColor Frame(128, 128, 128);
const QColor Navy(0, 0, 128);
constexpr int StripHeight = 8;
constexpr int DesignedPoints = 8;
constexpr int DesignedHeight = 100;
constexpr int DesignedMessageHeight = 70;
constexpr int MessageWidth = 202;

// A text colour readable on both ends of the body's shade.
QColor readableOnBody(const QColor &text, const QColor &top, const QColor &bottom) {
    // The colour is fitted to the top shade first and that result to the bottom one, so the bottom
    // shade has the last word.
    return ThemeColors::readable(ThemeColors::readable(text, top), bottom);
}

// Starts from the label's own palette, so that the other colour roles keep their values.
void setTextColour(QLabel *label, const QColor &colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}
} // namespace

DesktopAlertWindow::DesktopAlertWindow(const QString &header, const QString &message,
                                       const QIcon &picture, const QIcon &closePicture)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus)
    , m_pictureIcon(picture)
    , m_picture(new QLabel(this))
    , m_header(new QLabel(header, this))
    , m_message(new QLabel(this))
    , m_close(new QToolButton(this)) {
    setObjectName(QStringLiteral("DesktopAlert"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFocusPolicy(Qt::NoFocus);

    m_picture->setObjectName(QStringLiteral("Picture"));
    m_picture->setAccessibleName(QStringLiteral("Vantiro Viewer"));

    m_header->setObjectName(QStringLiteral("Header"));
    m_header->setTextFormat(Qt::PlainText);

    m_message->setObjectName(QStringLiteral("Message"));
    // The height fitted here is provisional, because word wrap and the link font are not set yet;
    // applyLayout at the end of the constructor measures again.
    setMessageText(message);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_message->setCursor(Qt::PointingHandCursor);
    // A label with plain text has no click signal of its own, so eventFilter watches its mouse
    // events.
    m_message->installEventFilter(this);

    m_close->setObjectName(QStringLiteral("CloseButton"));
    m_close->setAccessibleName(tr("Close"));
    m_close->setToolTip(tr("Close"));
    m_close->setAutoRaise(true);
    m_close->setFocusPolicy(Qt::NoFocus);
    m_close->setIcon(closePicture.isNull() ? style()->standardIcon(QStyle::SP_TitleBarCloseButton)
                                           : closePicture);
    connect(m_close, &QToolButton::clicked, this, &DesktopAlertWindow::closeClicked);

    applyLayout();
    applyColours();
}

// Works each size out from the designed numbers and the application font, not from the present
// geometry, so repeated calls do not add up. The message's font must be set before fitMessage,
// which measures the text with it.
void DesktopAlertWindow::applyLayout() {
    const LayoutScale scale(QApplication::font());
    auto rect = [&scale](int x, int y, int width, int height) {
        return QRect(scale.pixels(x), scale.pixels(y), scale.pixels(width), scale.pixels(height));
    };

    QFont font = QApplication::font();
    font.setPointSizeF(LayoutScale::points(DesignedPoints, font));
    QFont headerFont = font;
    headerFont.setBold(true);
    m_header->setFont(headerFont);
    QFont linkFont = font;
    linkFont.setUnderline(true);
    m_message->setFont(linkFont);

    const int pictureSize = scale.pixels(32);
    m_picture->setGeometry(rect(8, 14, 32, 32));
    // The icon is kept in m_pictureIcon so that a new scale gets a freshly made pixmap instead of
    // a stretched one; the device pixel ratio keeps it sharp on dense screens.
    m_picture->setPixmap(
        m_pictureIcon.pixmap(QSize(pictureSize, pictureSize), devicePixelRatioF()));
    m_header->setGeometry(rect(44, 12, 180, 16));
    m_close->setIconSize(scale.size(10, 10));
    m_close->setGeometry(rect(230, 12, 16, 16));
    fitMessage();
}

void DesktopAlertWindow::fitMessage() {
    const LayoutScale scale(QApplication::font());
    const int designed = scale.pixels(DesignedMessageHeight);
    const int width = scale.pixels(MessageWidth);
    // At scale 1, a text 90 pixels high gives a window of 100 - 70 + 90 = 120 pixels; a text of 40
    // keeps the designed 70 and so the window's 100.
    const int height = qMax(designed, m_message->heightForWidth(width));
    m_message->setGeometry(scale.pixels(44), scale.pixels(28), width, height);
    setFixedSize(scale.pixels(250), scale.pixels(DesignedHeight) - designed + height);
}

QColor DesktopAlertWindow::bodyTopColour() const {
    return ThemeColors::adapted(BodyTop, palette());
}

QColor DesktopAlertWindow::bodyBottomColour() const {
    return ThemeColors::adapted(BodyBottom, palette());
}

void DesktopAlertWindow::applyColours() {
    // While this is set, changeEvent passes events to QWidget but starts no further layout or
    // colouring; it is put back on leaving the method.
    const QScopedValueRollback<bool> applying(m_applying, true);
    const QColor top = bodyTopColour();
    const QColor bottom = bodyBottomColour();
    setTextColour(m_header, readableOnBody(palette().color(QPalette::WindowText), top, bottom));
    setTextColour(m_message, readableOnBody(ThemeColors::adapted(Navy, palette()), top, bottom));
    // The body and strip colours are not stored but worked out in paintEvent, so a repaint is what
    // brings them up to date.
    update();
}

void DesktopAlertWindow::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (m_applying)
        return;
    if (event->type() == QEvent::PaletteChange)
        applyColours();
    else if (event->type() == QEvent::ApplicationFontChange)
        applyLayout();
}

void DesktopAlertWindow::showEvent(QShowEvent *event) {
    // Before the window is mapped, each time: a window manager drops the states of a window
    // that was hidden.
    NotificationWindowType::apply(*this);
    QWidget::showEvent(event);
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
    ServiceText::show(m_message, text);
    // A shorter text also lets the window shrink back, down to the designed height.
    fitMessage();
}

void DesktopAlertWindow::paintEvent(QPaintEvent *) {
    const LayoutScale scale(QApplication::font());
    QPainter painter(this);
    const int strip = scale.pixels(StripHeight);
    // The shade starts at the strip's lower edge; above it the gradient stays at the top colour,
    // and the strip is painted over that part.
    QLinearGradient body(0, strip, 0, height());
    body.setColorAt(0, bodyTopColour());
    body.setColorAt(1, bodyBottomColour());
    painter.fillRect(rect(), body);
    painter.fillRect(QRect(0, 0, width(), strip), ThemeColors::adapted(Strip, palette()));
    painter.setPen(Frame);
    // A one pixel pen draws its right and bottom lines one pixel beyond the rectangle's size, so
    // without the adjustment both would fall outside the window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

bool DesktopAlertWindow::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_message && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The position is in the label's own coordinates, hence the test against its rect(). A
        // press dragged off the text and released elsewhere does not count as a click.
        if (mouse->button() == Qt::LeftButton &&
            m_message->rect().contains(mouse->position().toPoint())) {
            Q_EMIT messageClicked();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
