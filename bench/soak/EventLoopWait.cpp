/*
 * Blocks the caller while events go on being handled, by running a nested QEventLoop on the stack,
 * so handlers can change the program's state before a call returns.
 */
#include "EventLoopWait.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

bool EventLoopWait::until(const std::function<bool()> &condition, int timeoutMs) {
    if (condition())
        return true;
    QEventLoop loop;
    // Keeps a success seen inside the loop: the condition may be false again once exec() returns,
    // and a held result is not evaluated anew.
    bool held = false;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     &loop, [&] {
                         if (!held && condition()) {
                             held = true;
                             loop.quit();
                         }
                     });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs);
    loop.exec();
    return held || condition();
}

void EventLoopWait::settle() {
    for (int round = 0; round < 3; ++round) {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

void EventLoopWait::idleFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}
