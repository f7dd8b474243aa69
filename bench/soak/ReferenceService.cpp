/*
 * Runs the service as a child process on port 0, which lets the system pick a free port, and
 * learns the real address from the first line the child prints. baseUrl() is empty until start()
 * has succeeded; after a failure the reason is in m_error.
 */
#include "ReferenceService.h"

#include "EventLoopWait.h"

#include <QRegularExpression>
#include <csignal>
#include <sys/prctl.h>

namespace {
constexpr int ListenTimeoutMs = 15000;
constexpr int StopTimeoutMs = 10000;
} // namespace

ReferenceService::ReferenceService(const QString &program, const Account &account)
    : m_program(program)
    , m_account(account) {}

ReferenceService::~ReferenceService() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Asks with SIGTERM first and kills after 10 s. The last wait lets a killed child be reaped
    // before m_process is destroyed, and returns at once if the child has already ended.
    m_process.terminate();
    if (!m_process.waitForFinished(StopTimeoutMs))
        m_process.kill();
    m_process.waitForFinished();
}

bool ReferenceService::start() {
    // Its log of every request would only bury the figures.
    m_process.setStandardErrorFile(QProcess::nullDevice());
    // Ends with the benchmark however that ends, a crash included.
    m_process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.start(m_program,
                    {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--account"),
                     m_account.name + QLatin1Char(':') + m_account.password,
                     QStringLiteral("--large-account"), m_account.name,
                     QStringLiteral("--large-sites"), QString::number(m_account.sites),
                     QStringLiteral("--large-rows"), QString::number(m_account.rows)});
    if (!m_process.waitForStarted()) {
        m_error = QStringLiteral("%1 did not start: %2").arg(m_program, m_process.errorString());
        return false;
    }
    // The child's exit ends the wait too, so a service that dies at once does not cost the full 15
    // s.
    const bool listening = EventLoopWait::until(
        [this] { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; },
        ListenTimeoutMs);
    const QString line = QString::fromLatin1(m_process.readLine()).trimmed();
    static const QRegularExpression listeningLine(
        QStringLiteral("^listening on ([0-9.]+):([0-9]+)$"));
    const QRegularExpressionMatch match = listeningLine.match(line);
    // A child that exits without printing a line also makes listening true; the match then fails
    // on the empty text.
    if (!listening || !match.hasMatch()) {
        m_error = QStringLiteral("%1 does not listen (it said \"%2\")").arg(m_program, line);
        return false;
    }
    m_baseUrl = QStringLiteral("http://%1:%2").arg(match.captured(1), match.captured(2));
    return true;
}
