/*
 * Answers whether the service can be reached by mapping the process-wide QNetworkInformation state
 * to three values. The constructor loads a backend if none is there and forwards its changes to
 * onChange; reach() reads the current state at each call, so nothing is cached but whether the
 * host is local.
 */
#include "shell/SystemNetworkStatus.h"

#include "shell/ShellLog.h"

#include <QHostAddress>
#include <QNetworkInformation>

namespace {

// Null when no backend is loaded or the loaded one cannot report reachability; both count as
// unknown.
const QNetworkInformation *reachabilityBackend() {
    const QNetworkInformation *information = QNetworkInformation::instance();
    if (!information || !information->supports(QNetworkInformation::Feature::Reachability))
        return nullptr;
    return information;
}

} // namespace

SystemNetworkStatus::SystemNetworkStatus(const QString &serviceHost, QObject *parent)
    : QObject(parent)
    , m_serviceIsLocal(serviceHost.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
                       QHostAddress(serviceHost).isLoopback()) {
    // The backend is loaded once per process and stays; the update check may have loaded it.
    if (!QNetworkInformation::instance() &&
        !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        qCDebug(lcShell) << "no network information backend reports reachability";
    if (const QNetworkInformation *information = reachabilityBackend()) {
        qCDebug(lcShell) << "network information from" << information->backendName();
        // With this object as the context, the connection ends when it is destroyed, while the
        // shared instance lives on.
        connect(information, &QNetworkInformation::reachabilityChanged, this, [this] {
            qCDebug(lcShell) << "network reach changed to" << int(reach());
            if (onChange)
                onChange();
        });
    }
}

NetworkStatus::Reach SystemNetworkStatus::reach() const {
    if (m_serviceIsLocal)
        return Reach::Up;
    const QNetworkInformation *information = reachabilityBackend();
    if (!information)
        return Reach::Unknown;
    using Reachability = QNetworkInformation::Reachability;
    switch (information->reachability()) {
    case Reachability::Online:
    case Reachability::Site:
        return Reach::Up;
    // A link that reaches only the local network counts as down.
    case Reachability::Local:
    case Reachability::Disconnected:
        return Reach::Down;
    case Reachability::Unknown:
        break;
    }
    return Reach::Unknown;
}
