#pragma once

#include "core/ProductName.h"
#include "shell/DesktopAlertWindow.h"
#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWindow>
#include <functional>

// The desktop alert announcing a fresh report: a small window in the bottom-right corner of the
// primary screen's work area that fades in (10 steps, 25 ms apart), stays fully opaque for the
// display duration (3500 ms), fades out (10 steps, 50 ms apart) and closes. While the pointer
// rests on it (checked every 200 ms) the fade-out is held back. Only one alert is ever on
// screen: a new show closes the current one first. Showing it never takes the focus, and where a
// window system hands it the focus anyway it gives it back to the window that had it.
//
// Where the window system cannot place windows, fade them or tell the pointer's position (a
// Wayland session), the alert is shown without fading and closes after its display time.
class DesktopAlert : public QObject {
    Q_OBJECT

public:
    enum class Phase { Closed, FadingIn, Shown, Held, FadingOut };
    Q_ENUM(Phase)

    // Returns the pointer's position in global coordinates.
    using PointerSource = std::function<QPoint()>;

    // What the window system lets the alert do.
    struct Abilities {
        bool placement = true; // move the window to a place of its own choosing
        bool opacity = true;   // fade the window
        bool pointer = true;   // know where the pointer is when it is over no window of ours
    };
    static Abilities abilitiesOf(const QString &platformName);

    // pointerPosition defaults to QCursor::pos().
    explicit DesktopAlert(PointerSource pointerPosition = {}, QObject *parent = nullptr);
    ~DesktopAlert() override;

    static QString headerText() { return QLatin1Char(' ') + productName(); }

    QString messageText() const { return m_messageText; }
    void setMessageText(const QString &text);
    // The picture at the top left; the program's picture unless set.
    void setPicture(const QIcon &picture) { m_picture = picture; }
    void setDisplayDuration(int milliseconds) { m_displayDuration = qMax(0, milliseconds); }
    // Those of the running platform unless set.
    void setAbilities(const Abilities &abilities) { m_abilities = abilities; }
    Abilities abilities() const { return m_abilities; }

    // Closes an alert still on screen, then shows a new one.
    void show();
    // Closes the alert at once (as its close button does).
    void close();

    Phase phase() const { return m_phase; }
    bool isShown() const { return m_window != nullptr; }
    // The alert on screen, or null.
    DesktopAlertWindow *window() const { return m_window; }

Q_SIGNALS:
    // The user clicked the message text.
    void messageClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fadeStep();
    void displayElapsed();
    void checkPointer();
    void startFadeOut();
    void hold();
    bool pointerOver() const;
    void setOpacity(qreal opacity);

    PointerSource m_pointerPosition;
    Abilities m_abilities;
    // The window that had the focus when the alert came up.
    QPointer<QWindow> m_focusBefore;
    QPointer<DesktopAlertWindow> m_window;
    QString m_messageText;
    QIcon m_picture;
    // Made once and handed to every alert's window (see DesktopAlertWindow).
    QIcon m_closePicture;
    int m_displayDuration = 3500;
    Phase m_phase = Phase::Closed;
    int m_step = 0;
    QTimer m_fadeTimer;
    QTimer m_displayTimer;
    QTimer m_pointerTimer;
};
