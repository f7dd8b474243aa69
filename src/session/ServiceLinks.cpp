#include "session/ServiceLinks.h"

#include "BuildConfig.h"
#include "core/Browser.h"
#include "service/TCommunicatorForm.h"
#include "shell/AboutBox.h"

void ServiceLinks::openSupport() {
    m_browser.openAddress(QString::fromUtf8(BuildConfig::WebHostUrl) + QStringLiteral("/email.php"),
                          false);
}

void ServiceLinks::openForum() {
    m_browser.openAddress(QString::fromUtf8(BuildConfig::ForumUrl) + QStringLiteral("/"), true);
}

void ServiceLinks::openVantiro() {
    if (m_service.HasSession())
        m_browser.openAddress(m_service.BaseURL +
                                  QStringLiteral("/desktop/redirect.php?vda=1&vtSession=") +
                                  QString::fromLatin1(m_service.SessionID()),
                              true);
    else
        m_browser.openAddress(m_service.BaseURL + QStringLiteral("/"), true);
}

void ServiceLinks::openCompanyPage() {
    m_browser.openAddress(
        QString::fromUtf8(BuildConfig::WebHostUrl) + QStringLiteral("/aboutus.php"), false);
}

void ServiceLinks::showAbout(QWidget *parent) {
    AboutBox box(parent);
    QObject::connect(&box, &AboutBox::companyInfoClicked, &box, [this] { openCompanyPage(); });
    box.exec();
}
