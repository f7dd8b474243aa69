#pragma once

// Runs steps, then always, also when steps throws; the error of steps goes on once always has
// run. (A destructor could not do this: always may throw itself, such as a refused settings
// write.)
template <typename Steps, typename Always> void runAlways(Steps steps, Always always) {
    try {
        steps();
    } catch (...) {
        always();
        throw;
    }
    always();
}
