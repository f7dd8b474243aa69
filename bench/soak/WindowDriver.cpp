/*
 * Works a real main window the way a user would, through its buttons and fields, and checks after
 * each step that the window reached the expected state. A step triggers its action, then runs the
 * event loop until the report count, the transport and the history recorder show that it is over.
 * The first thing found wrong ends the step with false and leaves its reason in m_error. Log in
 * before refreshing or logging out, because the steps build on the state the window is in.
 */
#include "WindowDriver.h"

#include "EventLoopWait.h"
#include "history/HistoryController.h"
#include "history/HistoryRecorder.h"
#include "report/ReportTreeModel.h"
#include "report/TTreeViewForm.h"
#include "service/TCommunicatorForm.h"
#include "session/TMainForm.h"
#include "shell/DesktopAlert.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

WindowDriver::WindowDriver(const Account &account)
    : m_account(account) {
    // The values are matched to the members of Parts by position, so a change of order there must
    // be followed here. Both paths lie under m_folder.
    const TMainForm::Parts parts{m_dialogs,
                                 m_browser,
                                 m_credentials,
                                 m_http,
                                 m_folder.filePath(QStringLiteral("vantiro.ini")),
                                 QIcon(),
                                 false,
                                 nullptr,
                                 [] { return false; },
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 m_folder.filePath(QStringLiteral("autostart")),
                                 {}};
    m_window = std::make_unique<TMainForm>(parts);
    m_window->show();
}

WindowDriver::~WindowDriver() {
    m_window.reset(); // before the transport it is bound to
}

// Objects that a walk from the application and its windows may not reach; the list fits the
// further roots of ProcessFigures::now. The pointers are borrowed, so use them only while the
// driver exists.
QList<const QObject *> WindowDriver::parentlessParts() const {
    return {&m_http, &m_window->trayIcon(), &m_window->desktopAlert()};
}

bool WindowDriver::logIn() {
    auto *account = m_window->findChild<QLineEdit *>(QStringLiteral("TxtUsername"));
    auto *password = m_window->findChild<QLineEdit *>(QStringLiteral("TxtPassword"));
    // Fields that already hold text are left as they are; only empty ones get the account's
    // values.
    if (account->text().isEmpty())
        account->setText(m_account.name);
    if (password->text().isEmpty())
        password->setText(m_account.password);
    return press("BtnLogin") && waitForReport(0, "login");
}

bool WindowDriver::refreshWithButton() {
    // Read before the click, which runs the button's handlers before it returns; a count taken
    // afterwards could already include the new report.
    const int before = m_window->ReportCount;
    return press("BtnRefresh") && waitForReport(before, "refresh (button)");
}

bool WindowDriver::refreshAsTimer() {
    const int before = m_window->ReportCount;
    // Calls the timer's handler directly, so the step does not have to sit out the refresh
    // interval.
    m_window->JvTimerTimer();
    return waitForReport(before, "refresh (timer)");
}

bool WindowDriver::logOut() {
    if (!press("BtnLogout"))
        return false;
    TCommunicatorForm &communicator = m_window->CommunicatorForm();
    auto *state = m_window->findChild<QLabel *>(QStringLiteral("StatusPanel0"));
    const bool done = EventLoopWait::until(
        [&] {
            // An idle transport alone proves nothing, as it is also idle between requests; the
            // session must be gone and the status text changed too.
            return !m_http.isBusy() && communicator.SessionID().isEmpty() &&
                   state->text() == QLatin1String("Logged Off");
        },
        StepTimeoutMs);
    if (!done)
        return fail(QStringLiteral("logout: still \"%1\" after %2 s")
                        .arg(state->text())
                        .arg(StepTimeoutMs / 1000));
    if (m_window->TreeViewForm().model()->rowCount() != 0)
        return fail(QStringLiteral("logout: the tree still shows sites"));
    return noBoxShown("logout");
}

// A disabled button counts as a failure, since click() on it would do nothing and the step would
// then wait until its timeout.
bool WindowDriver::press(const char *buttonName) {
    auto *button = m_window->findChild<QAbstractButton *>(QString::fromLatin1(buttonName));
    if (!button || !button->isEnabled())
        return fail(QStringLiteral("%1 cannot be pressed").arg(QLatin1String(buttonName)));
    button->click();
    return true;
}

bool WindowDriver::waitForReport(int reportCountBefore, const char *step) {
    // A login answers first, and the report follows once the login's follow-up timer fired.
    const bool done = EventLoopWait::until(
        [&] { return m_window->ReportCount > reportCountBefore && !m_http.isBusy(); },
        StepTimeoutMs);
    // Checked before the timeout, so that a step stopped by a message box reports the box's text
    // and not just a missing report.
    if (!noBoxShown(step))
        return false;
    if (!done)
        return fail(QStringLiteral("%1: no report after %2 s")
                        .arg(QLatin1String(step))
                        .arg(StepTimeoutMs / 1000));
    // Top-level rows are the sites: an account of 2000 sites needs exactly 2000 rows, whatever
    // rows lie beneath them.
    const int sites = m_window->TreeViewForm().model()->rowCount();
    if (sites != m_account.sites)
        return fail(QStringLiteral("%1: the tree shows %2 sites, not %3")
                        .arg(QLatin1String(step))
                        .arg(sites)
                        .arg(m_account.sites));
    const QString stamp = m_window->findChild<QLabel *>(QStringLiteral("StatusPanel1"))->text();
    if (!stamp.startsWith(QLatin1String("Generated: ")))
        return fail(
            QStringLiteral("%1: the status bar reads \"%2\"").arg(QLatin1String(step), stamp));
    return waitForHistory(step);
}

bool WindowDriver::waitForHistory(const char *step) {
    const bool answered = EventLoopWait::until(
        [&] {
            // Looked up again on each check, because there may be no recorder yet.
            const HistoryRecorder *recorder = m_window->history().recorder();
            return recorder && recorder->answers() > m_historyAnswers;
        },
        StepTimeoutMs);
    if (!answered)
        return fail(QStringLiteral("%1: the history did not answer in %2 s")
                        .arg(QLatin1String(step))
                        .arg(StepTimeoutMs / 1000));
    // Takes the current count instead of adding one: if it went from 3 to 5 during this step, the
    // next step waits for a sixth answer.
    m_historyAnswers = m_window->history().recorder()->answers();
    return true;
}

QString WindowDriver::historyPath() const {
    return m_window->history().path();
}

bool WindowDriver::noBoxShown(const char *step) {
    // Nothing here empties the list, so a box left from an earlier step fails the later ones as
    // well.
    if (m_dialogs.boxes.isEmpty())
        return true;
    const DialogsRecorder::Box box = m_dialogs.boxes.first();
    return fail(QStringLiteral("%1: the window showed a %2 box: %3")
                    .arg(QLatin1String(step), box.kind, box.text));
}

// Returns false so that a caller can record the reason and leave in one statement; a later failure
// replaces the earlier text.
bool WindowDriver::fail(const QString &why) {
    m_error = why;
    return false;
}
