/*
 * Answers whether the machine is online, from the system's reachability report or, failing that,
 * from its network interfaces. isOnline() gathers the facts through the two system functions and
 * leaves the decision to countsAsOnline(), which works on its arguments alone.
 */
#include "update/NetworkOnlineProbe.h"

#include <QNetworkInterface>
#include <algorithm>

namespace {

bool isRoutable(const QHostAddress &address) {
    return !address.isNull() && !address.isLoopback() && !address.isLinkLocal();
}

} // namespace

bool NetworkOnlineProbe::countsAsOnline(QNetworkInformation::Reachability reachability,
                                        const QList<Interface> &interfaces) {
    using Reachability = QNetworkInformation::Reachability;
    // A definite answer settles the matter without a look at the interfaces; only Unknown leaves
    // the switch. An empty interface list then means offline.
    switch (reachability) {
    case Reachability::Online:
    case Reachability::Site:
        return true;
    case Reachability::Local:
    case Reachability::Disconnected:
        return false;
    case Reachability::Unknown:
        break;
    }
    return std::any_of(interfaces.begin(), interfaces.end(), [](const Interface &interface) {
        return interface.up && interface.running && !interface.loopback &&
               std::any_of(interface.addresses.begin(), interface.addresses.end(), isRoutable);
    });
}

bool NetworkOnlineProbe::isOnline() {
    const QNetworkInformation::Reachability reachability = systemReachability();
    // The interfaces are listed only when needed; the empty list passed here is never read.
    if (reachability != QNetworkInformation::Reachability::Unknown)
        return countsAsOnline(reachability, {});
    return countsAsOnline(reachability, systemInterfaces());
}

QNetworkInformation::Reachability NetworkOnlineProbe::systemReachability() {
    using Feature = QNetworkInformation::Feature;
    // The backend is loaded once per process and stays; loading again finds it in place.
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend())
        QNetworkInformation::loadBackendByFeatures(Feature::Reachability);
    // The instance can still be null if no backend loaded, and a loaded one may lack reachability.
    // Both become Unknown, which sends isOnline() to the interfaces.
    const QNetworkInformation *information = QNetworkInformation::instance();
    if (!information || !information->supports(Feature::Reachability))
        return QNetworkInformation::Reachability::Unknown;
    return information->reachability();
}

QList<NetworkOnlineProbe::Interface> NetworkOnlineProbe::systemInterfaces() {
    QList<Interface> interfaces;
    for (const QNetworkInterface &system : QNetworkInterface::allInterfaces()) {
        const QNetworkInterface::InterfaceFlags flags = system.flags();
        Interface interface;
        interface.up = flags.testFlag(QNetworkInterface::IsUp);
        interface.running = flags.testFlag(QNetworkInterface::IsRunning);
        interface.loopback = flags.testFlag(QNetworkInterface::IsLoopBack);
        for (const QNetworkAddressEntry &entry : system.addressEntries())
            interface.addresses << entry.ip();
        interfaces << interface;
    }
    return interfaces;
}
