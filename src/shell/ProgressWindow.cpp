#include "shell/ProgressWindow.h"

#include "shell/ProgressWindowFrame.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

ProgressWindow::ProgressWindow(QWidget *mainWindow, QObject *parent)
    : QObject(parent)
    , m_mainWindow(mainWindow) {
    m_timer.setSingleShot(true);
    // The watchdog counts these ticks: they keep their 500 ms, not within Qt's coarse 5 %.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ProgressWindow::tick);
}

ProgressWindow::~ProgressWindow() {
    m_timer.stop();
    // Deleted at once, not with deleteLater(); the guarded pointers are null for frames already
    // gone, and deleting null does nothing.
    delete m_frame.data();
    for (const QPointer<ProgressWindowFrame> &frame : std::as_const(m_discarded))
        delete frame.data();
}

void ProgressWindow::setCaption(const QString &caption) {
    m_caption = caption;
    if (m_frame)
        m_frame->setWindowTitle(caption);
}

void ProgressWindow::setText(const QString &text) {
    m_text = text;
    if (m_frame)
        m_frame->setText(text);
}

void ProgressWindow::setPosition(int position) {
    m_position = position;
    if (m_frame)
        m_frame->setPosition(position);
}

void ProgressWindow::setInterval(int milliseconds) {
    m_interval = qMax(0, milliseconds);
}

void ProgressWindow::show() {
    m_timer.stop();
    discard(m_frame);
    m_frame = nullptr;
    const quint64 generation = ++m_generation;

    auto *frame = new ProgressWindowFrame;
    m_frame = frame;
    placeOverMainWindow();
    if (m_onShow)
        m_onShow();
    if (generation != m_generation)
        return; // the handler hid or re-showed the window itself
    apply();
    frame->show();
    if (m_interval > 0)
        m_timer.start(m_interval);
}

void ProgressWindow::hide() {
    if (!m_frame)
        return;
    // Tells a show() or tick() still waiting for its handler that its frame is gone.
    ++m_generation;
    m_timer.stop();
    discard(m_frame);
    m_frame = nullptr;
}

void ProgressWindow::tick() {
    ProgressWindowFrame *frame = m_frame;
    if (!frame)
        return;
    m_timer.stop();
    const quint64 generation = m_generation;

    bool continueShowing = true;
    ++m_progressDepth;
    if (m_onProgress)
        m_onProgress(continueShowing);
    --m_progressDepth;
    destroyDiscarded();

    // Hidden or replaced during the call (possibly from a nested event loop): the window of
    // this tick is gone, and a newer one runs its own timer.
    if (generation != m_generation)
        return;
    if (!continueShowing || m_interval <= 0) {
        hide();
        return;
    }
    apply();
    frame->update();
    m_timer.start(m_interval);
}

void ProgressWindow::apply() {
    m_frame->setWindowTitle(m_caption);
    m_frame->setText(m_text);
    m_frame->setPosition(m_position);
}

void ProgressWindow::placeOverMainWindow() {
    QRect area;
    if (m_mainWindow)
        area = m_mainWindow->frameGeometry();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    QRect rect(QPoint(0, 0), m_frame->size());
    rect.moveCenter(area.center());
    m_frame->move(rect.topLeft());
}

void ProgressWindow::discard(ProgressWindowFrame *frame) {
    if (!frame)
        return;
    frame->hide();
    // While onProgress runs, the window it was called for may still be on the caller's mind:
    // destroy it only after the call has returned.
    if (m_progressDepth > 0)
        m_discarded.append(frame);
    else
        frame->deleteLater();
}

void ProgressWindow::destroyDiscarded() {
    // A handler that runs an event loop can show a new window whose tick ends inside the outer
    // one. The depth is then still 1, and the frames wait for the outer tick.
    if (m_progressDepth > 0)
        return;
    for (const QPointer<ProgressWindowFrame> &frame : std::exchange(m_discarded, {}))
        if (frame)
            frame->deleteLater();
}
