#pragma once

#include <QObject>
#include <functional>

class QWidget;

// Runs a task once a window's first frame is out: on the event loop's turn after the window is
// first painted, so that work its first frame does not need does not delay it. For a window
// that is not shown when asked, the task runs on the event loop's next turn. The task does not
// run if the window is destroyed first.
class AfterFirstFrame : public QObject {
    Q_OBJECT

public:
    static void run(QWidget *window, std::function<void()> task);

protected:
    bool eventFilter(QObject *window, QEvent *event) override;

private:
    AfterFirstFrame(QWidget *window, std::function<void()> task);

    std::function<void()> m_task;
};
