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

// A child of the window, which is the one object it watches.
AfterFirstFrame::AfterFirstFrame(QWidget *window, std::function<void()> task)
    : QObject(window)
    , m_task(std::move(task)) {}

// The window is painted before its children and before the frame goes out to the screen: the
// task is queued behind all of that.
bool AfterFirstFrame::eventFilter(QObject *window, QEvent *event) {
    if (event->type() == QEvent::Paint) {
        window->removeEventFilter(this);
        QTimer::singleShot(0, window, std::move(m_task));
        deleteLater();
    }
    return false;
}
