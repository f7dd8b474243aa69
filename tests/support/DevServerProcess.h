#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

// The real vantiro-devserver (or another build of it, program), started on a free loopback port
// and stopped again when this object goes away, or with the process that started it.
class DevServerProcess {
public:
    explicit DevServerProcess(const QStringList &arguments = {}, QString program = binary());
    ~DevServerProcess();

    DevServerProcess(const DevServerProcess &) = delete;
    DevServerProcess &operator=(const DevServerProcess &) = delete;

    static QString binary();

    // Starts the server with "--port 0" added and waits for its "listening on" line.
    // Returns false (and keeps what the server said in errorText()) when it does not come.
    bool start();
    // Before start(): the request log on standard error goes nowhere instead of piling up in
    // this process (a long run's figures would count it).
    void discardLog();
    quint16 port() const { return m_port; }
    QString baseUrl() const;
    QProcess &process() { return m_process; }
    // What the server wrote on standard error so far (its request log among it).
    QByteArray standardError();
    QString errorText() const { return m_errorText; }

private:
    QStringList m_arguments;
    QString m_program;
    QProcess m_process;
    quint16 m_port = 0;
    QByteArray m_standardError;
    QString m_errorText;
};
