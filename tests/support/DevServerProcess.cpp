/*
 * Runs the server as a child process and learns its port from the first line of its standard
 * output. start() blocks until that line comes or a wait fails; port() and baseUrl() are
 * meaningful only after it has returned true. Standard error is kept apart and gathered on
 * request, also for the error text of a failed start.
 */
#include "DevServerProcess.h"

#include <QRegularExpression>

#include <csignal>
#include <sys/prctl.h>
#include <utility>

DevServerProcess::DevServerProcess(const QStringList &arguments, QString program)
    : m_arguments(arguments)
    , m_program(std::move(program)) {}

DevServerProcess::~DevServerProcess() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        // A server that ignores the request for 5 seconds is killed, and the second wait lets it
        // end before m_process is destroyed.
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}

QString DevServerProcess::binary() {
    return QStringLiteral(VANTIRO_DEVSERVER_BINARY);
}

void DevServerProcess::discardLog() {
    m_process.setStandardErrorFile(QProcess::nullDevice());
}

QString DevServerProcess::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

bool DevServerProcess::start() {
    // Ends with its starter however that ends, a crash included.
    m_process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.start(m_program,
                    QStringList{QStringLiteral("--port"), QStringLiteral("0")} + m_arguments);
    if (!m_process.waitForStarted(10000)) {
        m_errorText = QStringLiteral("cannot start %1: %2").arg(m_program, m_process.errorString());
        return false;
    }
    QByteArray output;
    // The line may arrive in pieces. The 10 seconds apply to each wait, not to the whole loop.
    while (!output.contains('\n')) {
        if (!m_process.waitForReadyRead(10000))
            break;
        output += m_process.readAllStandardOutput();
    }
    static const QRegularExpression line(QStringLiteral("^listening on 127\\.0\\.0\\.1:(\\d+)\n"));
    const QRegularExpressionMatch match = line.match(QString::fromUtf8(output));
    if (!match.hasMatch()) {
        m_errorText = QStringLiteral("no port line; stdout: %1; stderr: %2")
                          .arg(QString::fromUtf8(output), QString::fromUtf8(standardError()));
        return false;
    }
    m_port = match.captured(1).toUShort();
    // toUShort() gives 0 for a number that does not fit, such as 70000, so that counts as a
    // failure too.
    return m_port != 0;
}

QByteArray DevServerProcess::standardError() {
    // Reading empties the process's buffer, so earlier output is kept here and each call returns
    // everything so far.
    m_standardError += m_process.readAllStandardError();
    return m_standardError;
}
