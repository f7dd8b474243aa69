#pragma once

#include <functional>

// Whether the network reaches beyond this machine, as far as the system can tell (the real one
// asks the desktop's network service). Unknown where nothing reports it: the program then acts
// as if the network were there.
class NetworkStatus {
public:
    enum class Reach { Unknown, Down, Up };

    virtual ~NetworkStatus() = default;

    virtual Reach reach() const = 0;

    // Called on the event loop whenever reach() may have changed; set by the one user.
    std::function<void()> onChange;
};
