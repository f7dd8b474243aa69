#pragma once

#include "core/NetworkStatus.h"

#include <QObject>

// Whether the network reaches the service at serviceHost, from the desktop's own answer
// (QNetworkInformation: NetworkManager's, else GLib's network monitor): up when it reaches
// beyond the local link. Unknown where no backend loads or none reports reachability. A
// service on this machine (the reference service) is always up: it needs no network.
class SystemNetworkStatus : public QObject, public NetworkStatus {
    Q_OBJECT

public:
    explicit SystemNetworkStatus(const QString &serviceHost, QObject *parent = nullptr);

    Reach reach() const override;

private:
    bool m_serviceIsLocal;
};
