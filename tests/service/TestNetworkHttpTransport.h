#pragma once

#include <QObject>

// The real transport against a loopback server that answers, and misbehaves, on purpose:
// the bytes on the wire, the events of every outcome, abandoned and replaced requests, and
// handlers that hold the next event or fail; then the service client on top of it.
class TestNetworkHttpTransport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void outcomes_data();
    void outcomes();
    void redirects_data();
    void redirects();
    void loginRequestOnTheWire();
    void getWithoutBody_data();
    void getWithoutBody();
    void abortThenStart();
    void abortInsideHandler_data();
    void abortInsideHandler();
    void startInsideHandlerReplacesRequest();
    void handlerErrors_data();
    void handlerErrors();
    void modalHandlerHoldsNextEvent_data();
    void modalHandlerHoldsNextEvent();
    void destroyedInFlightReportsNothing();
    void serviceClientFailures_data();
    void serviceClientFailures();

private:
    QByteArray m_savedBaseUrl;
    bool m_hadBaseUrl = false;
};
