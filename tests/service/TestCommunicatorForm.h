#pragma once

#include <QObject>

// The service client against a recording transport: request bodies byte for byte, the
// session rules of the three requests, and the texts of the failure messages.
class TestCommunicatorForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void encodeFieldValue_data();
    void encodeFieldValue();
    void requestBodies_data();
    void requestBodies();
    void accountTextsInServiceCodePage_data();
    void accountTextsInServiceCodePage();
    void loginDropsHeldSessionWithoutLogout();
    void getReportWithoutSessionDoesNothing();
    void getReportCarriesEditedFieldTexts();
    void logoutWithoutSessionAbortsOnly();
    void sessionIdGoesOutUnencoded();
    void baseUrl_data();
    void baseUrl();
    void eventHandlers_data();
    void eventHandlers();
    void doneHandlerErrorReachesTransport();

private:
    QByteArray m_savedBaseUrl;
    bool m_hadBaseUrl = false;
};
