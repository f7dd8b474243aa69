#pragma once

class Browser;
class QWidget;
class TCommunicatorForm;

// The service's web pages the window opens: support, forum, the home page or the logged-in
// redirect, and the company page from the About box.
class ServiceLinks {
public:
    ServiceLinks(Browser &browser, TCommunicatorForm &service)
        : m_browser(browser)
        , m_service(service) {}

    void openSupport();
    void openForum();
    // The home page, or the redirect into the account while a session is held.
    void openVantiro();
    void openCompanyPage();
    // The About box, whose company button opens the company page.
    void showAbout(QWidget *parent);

private:
    Browser &m_browser;
    TCommunicatorForm &m_service;
};
