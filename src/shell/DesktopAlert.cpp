/*
 * Shows one alert window at a time and runs it through its phases: fading in, shown, perhaps held
 * under the pointer, fading out, closed. Three timers drive this: one steps the fades, one
 * measures the display time, and one polls the pointer. What the window system cannot do is
 * switched off through m_abilities, and without opacity the alert appears and closes at once
 * instead of fading. Each path ends in close(), which stops the timers and lets go of the window.
 */
#include "shell/DesktopAlert.h"

#include "shell/DesktopAlertWindow.h"
#include "shell/ProgramIcon.h"
#include "shell/ShellLog.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QStyle>

namespace {
// A fade in takes 10 × 25 = 250 ms, a fade out 10 × 50 = 500 ms.
constexpr int FadeSteps = 10;
constexpr int FadeInStepMs = 25;
constexpr int FadeOutStepMs = 50;
constexpr int PointerCheckMs = 200;
} // namespace

DesktopAlert::DesktopAlert(PointerSource pointerPosition, QObject *parent)
    : QObject(parent)
    , m_pointerPosition(pointerPosition ? std::move(pointerPosition)
                                        : [] { return QCursor::pos(); })
    , m_abilities(abilitiesOf(QGuiApplication::platformName()))
    , m_picture(ProgramIcon::icon()) {
    m_displayTimer.setSingleShot(true);
    m_pointerTimer.setInterval(PointerCheckMs);
    for (QTimer *timer : {&m_fadeTimer, &m_displayTimer})
        timer->setTimerType(Qt::PreciseTimer);
    connect(&m_fadeTimer, &QTimer::timeout, this, &DesktopAlert::fadeStep);
    connect(&m_displayTimer, &QTimer::timeout, this, &DesktopAlert::displayElapsed);
    connect(&m_pointerTimer, &QTimer::timeout, this, &DesktopAlert::checkPointer);
}

// Wayland gives a client no global window position or pointer position, so all three abilities are
// off there. The prefix test also covers names such as "wayland-egl".
DesktopAlert::Abilities DesktopAlert::abilitiesOf(const QString &platformName) {
    if (platformName.startsWith(QLatin1String("wayland")))
        return {false, false, false};
    return {};
}

DesktopAlert::~DesktopAlert() {
    delete m_window.data();
}

void DesktopAlert::setMessageText(const QString &text) {
    m_messageText = text;
    if (m_window)
        m_window->setMessageText(text);
}

void DesktopAlert::show() {
    // Ends an alert still open, so its timers and window cannot mix with the new one.
    close();

    // Made at the first alert, not at start-up, and then shared: a new picture per alert
    // would leave one more copy in Qt's pixmap cache each time.
    if (m_closePicture.isNull())
        m_closePicture = QApplication::style()->standardIcon(QStyle::SP_TitleBarCloseButton);
    auto *window = new DesktopAlertWindow(headerText(), m_messageText, m_picture, m_closePicture);
    m_window = window;
    connect(window, &DesktopAlertWindow::messageClicked, this, &DesktopAlert::messageClicked);
    connect(window, &DesktopAlertWindow::closeClicked, this, &DesktopAlert::close);
    window->installEventFilter(this);
    // Must be read before the window is shown, or it could name the alert itself.
    m_focusBefore = QGuiApplication::focusWindow();

    if (m_abilities.placement) {
        QRect area(0, 0, 800, 600);
        if (QScreen *screen = QGuiApplication::primaryScreen())
            area = screen->availableGeometry();
        // With an available area of 1920 × 1040 at the origin, a 300 × 100 window gets its top
        // left corner at (1620, 940), flush with the bottom right.
        QRect bounds(QPoint(0, 0), window->size());
        bounds.moveBottomRight(area.bottomRight());
        window->move(bounds.topLeft());
    }

    m_step = 0;
    if (m_abilities.opacity) {
        // Made transparent before it is shown, so it does not flash at full opacity. The display
        // time starts only when the fade in is complete.
        setOpacity(0.0);
        window->show();
        m_phase = Phase::FadingIn;
        m_fadeTimer.start(FadeInStepMs);
    } else {
        window->show();
        m_phase = Phase::Shown;
        m_displayTimer.start(m_displayDuration);
    }
    if (m_abilities.pointer)
        m_pointerTimer.start();
    qCDebug(lcShell) << "alert shown, fading:" << m_abilities.opacity
                     << "placed:" << m_abilities.placement;
}

bool DesktopAlert::eventFilter(QObject *watched, QEvent *event) {
    // A window system that gives the alert the focus anyway: the keys go back where they were.
    if (event->type() == QEvent::WindowActivate && m_window && watched == m_window.data()) {
        if (QWindow *before = m_focusBefore; before && before->isVisible())
            before->requestActivate();
    }
    return QObject::eventFilter(watched, event);
}

// May be called in any phase, also with no window open. m_window is cleared before the window is
// hidden, so events from hiding no longer match it in eventFilter().
void DesktopAlert::close() {
    m_fadeTimer.stop();
    m_displayTimer.stop();
    m_pointerTimer.stop();
    m_phase = Phase::Closed;
    if (DesktopAlertWindow *window = m_window) {
        qCDebug(lcShell) << "alert closed";
        m_window = nullptr;
        window->disconnect(this);
        window->hide();
        window->deleteLater(); // the close button's click may still be on the stack
    }
}

void DesktopAlert::fadeStep() {
    ++m_step;
    if (m_phase == Phase::FadingIn) {
        // The first tick gives 0.1 and the tenth 1.0; fading out runs from 0.9 down to 0.0.
        setOpacity(qreal(m_step) / FadeSteps);
        if (m_step >= FadeSteps) {
            m_fadeTimer.stop();
            m_phase = Phase::Shown;
            m_displayTimer.start(m_displayDuration);
        }
    } else if (m_phase == Phase::FadingOut) {
        setOpacity(qreal(FadeSteps - m_step) / FadeSteps);
        if (m_step >= FadeSteps)
            close();
    } else {
        m_fadeTimer.stop();
    }
}

void DesktopAlert::displayElapsed() {
    if (m_abilities.pointer && pointerOver())
        hold();
    else
        startFadeOut();
}

// Leaving a held alert starts the fade at once, without a second display time. Returning during
// the fade holds it again. In the other phases the pointer changes nothing.
void DesktopAlert::checkPointer() {
    const bool over = pointerOver();
    if (m_phase == Phase::Held && !over)
        startFadeOut();
    else if (m_phase == Phase::FadingOut && over)
        hold();
}

void DesktopAlert::startFadeOut() {
    if (!m_abilities.opacity) {
        close();
        return;
    }
    m_phase = Phase::FadingOut;
    m_step = 0;
    m_fadeTimer.start(FadeOutStepMs);
}

// The display timer has already run out here, so checkPointer() is what ends the hold.
void DesktopAlert::hold() {
    m_fadeTimer.stop();
    m_phase = Phase::Held;
    setOpacity(1.0);
}

bool DesktopAlert::pointerOver() const {
    return m_window && m_window->frameGeometry().contains(m_pointerPosition());
}

void DesktopAlert::setOpacity(qreal opacity) {
    if (m_window && m_abilities.opacity)
        m_window->setWindowOpacity(opacity);
}
