#pragma once

#include <QHostAddress>
#include <QList>
#include <QNetworkInformation>

// Whether the machine counts as online, for the automatic update checks. The system's own
// answer decides where it gives one (the reachability of a network information backend such
// as NetworkManager's): online when the network reaches beyond the local link. Without an
// answer, some interface other than the loopback one must be up and running with an address
// that is neither a loopback nor a link-local one.
class NetworkOnlineProbe {
public:
    // What the rule needs to know of one network interface.
    struct Interface {
        bool up = false;
        bool running = false;
        bool loopback = false;
        QList<QHostAddress> addresses;
    };

    // The rule; reachability Unknown stands for "the system gives no answer".
    static bool countsAsOnline(QNetworkInformation::Reachability reachability,
                               const QList<Interface> &interfaces);

    // The rule applied to the machine's present state.
    static bool isOnline();

private:
    static QNetworkInformation::Reachability systemReachability();
    static QList<Interface> systemInterfaces();
};
