#pragma once

#include <functional>

// Runs the application's event loop until a condition holds. The condition is checked after
// every round of events (when the event dispatcher is about to wait for more), so the wait
// ends as soon as the state it waits for is reached, without fixed pauses.
class EventLoopWait {
public:
    // False when timeoutMs passed before the condition held.
    static bool until(const std::function<bool()> &condition, int timeoutMs);
    // Lets the loop run a few rounds, so that what the last handlers posted (timers of zero
    // milliseconds, deferred deletions) has run.
    static void settle();
    // Runs the loop for this long with nothing else to do, as the program between refreshes.
    static void idleFor(int milliseconds);
};
