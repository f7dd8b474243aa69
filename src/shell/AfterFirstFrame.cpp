#include "shell/AfterFirstFrame.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

void AfterFirstFrame::run(QWidget *window, std::function<void()> task) {
    if (!window->isVisible()) {
        QTimer::singleShot(0, window, std::move(task));
        return;
    }
    window->installEventFilter(new AfterFirstFrame(window, std::move(task)));
}

AfterFirstFrame::AfterFirstFrame(QWidget *window, std::function<void()> task)
    : QObject(window)
    , m_window(window)
    , m_task(std::move(task)) {}

// The window is painted before its children and before the frame goes out to the screen: the
// task is queued behind all of that.
bool AfterFirstFrame::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_window && event->type() == QEvent::Paint) {
        m_window->removeEventFilter(this);
        QTimer::singleShot(0, m_window, std::move(m_task));
        deleteLater();
    }
    return false;
}
