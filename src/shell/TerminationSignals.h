#pragma once

#include <QObject>
#include <memory>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (the end of the desktop session, `systemctl stop`, Ctrl+C,
// a shutdown) into a Qt signal on the event loop. The handler only writes the signal's number
// into a pipe of its own; everything else happens when the loop reads it. One object at a
// time; the signals' default handling comes back when it goes.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

Q_SIGNALS:
    void received(int signalNumber);

private:
    void readPipe();

    int m_readFd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
