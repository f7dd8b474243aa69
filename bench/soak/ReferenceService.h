#pragma once

#include <QProcess>
#include <QString>

// The reference service run as a child process on a free port, with one account whose report
// is large: `sites` sites of `rows` rows each. Stopped when the object goes.
class ReferenceService {
public:
    struct Account {
        QString name;
        QString password;
        int sites = 2000;
        int rows = 25;
    };

    ReferenceService(const QString &program, const Account &account);
    ~ReferenceService();

    // Starts the service and waits until it listens; false, with the reason in error(), when
    // it does not.
    bool start();
    QString baseUrl() const { return m_baseUrl; }
    QString error() const { return m_error; }

private:
    QString m_program;
    Account m_account;
    QProcess m_process;
    QString m_baseUrl;
    QString m_error;
};
