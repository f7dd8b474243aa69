#pragma once

#include <QIcon>
#include <QWidget>

class QLabel;
class QToolButton;

// The on-screen part of the desktop alert: a 250 x 100 frameless window that stays on top and
// never takes the focus (taller where the message needs more lines). On X11 it is a
// notification window, which task bars and pagers leave out (NotificationWindowType). Picture at
// the top left, bold header beside it, the message below as a link, and a close button at the top
// right; a pale blue body under a dark blue strip.
//
// The sizes are designed for an 8 point desktop font and grow with a larger one, together with
// the alert's own fonts. Under a dark palette the body and strip take their dark equivalents
// and the texts stay readable on them; both follow changes of the desktop's palette and font.
class DesktopAlertWindow : public QWidget {
    Q_OBJECT

public:
    // closePicture is the close button's picture, the style's own when null. The style makes a
    // new one on every request, and Qt's pixmap cache keeps a scaled copy of each picture shown:
    // whoever shows one window after another hands them all the same picture.
    DesktopAlertWindow(const QString &header, const QString &message, const QIcon &picture,
                       const QIcon &closePicture = QIcon());

    QString headerText() const;
    QString messageText() const;
    void setMessageText(const QString &text);

    QLabel *headerLabel() const { return m_header; }
    QLabel *pictureLabel() const { return m_picture; }
    QLabel *messageLabel() const { return m_message; }
    QToolButton *closeButton() const { return m_close; }

    // The body's colours at its top and bottom edge, as drawn.
    QColor bodyTopColour() const;
    QColor bodyBottomColour() const;

Q_SIGNALS:
    void messageClicked();
    void closeClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyLayout();
    void applyColours();
    // The message's height for its text, never below the designed one; the window follows.
    void fitMessage();

    QIcon m_pictureIcon;
    QLabel *m_picture;
    QLabel *m_header;
    QLabel *m_message;
    QToolButton *m_close;
    bool m_applying = false;
};
