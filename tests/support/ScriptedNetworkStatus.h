#pragma once

#include "core/NetworkStatus.h"

// A network whose reach the test sets; each change is reported as the system reports one.
class ScriptedNetworkStatus : public NetworkStatus {
public:
    Reach reach() const override { return m_reach; }

    void set(Reach reach) {
        m_reach = reach;
        if (onChange)
            onChange();
    }

private:
    Reach m_reach = Reach::Unknown;
};
