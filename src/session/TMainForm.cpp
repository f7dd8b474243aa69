/*
 * Builds the main window and joins its parts: commands go from buttons, menus and the tray to the
 * session workflow, whose signals then change the status bar, the tray and the announcements. The
 * constructor's order matters, since later parts take references to earlier ones, and FormCreate
 * comes last because it starts the workflow. showState turns a session state into enabled commands
 * and the tray's state. Closing the window hides it to the tray unless isTerminating() holds. The
 * upgrader and the sleep watcher may be null, and the code tests for that before using them.
 */
#include "session/TMainForm.h"

#include "core/Dialogs.h"
#include "core/ProgramVersion.h"
#include "history/HistoryController.h"
#include "history/HistoryLocation.h"
#include "look/LayoutScale.h"
#include "service/TCommunicatorForm.h"
#include "session/MainWindowLook.h"
#include "session/ReportPage.h"
#include "session/RunAlways.h"
#include "session/SavedPassword.h"
#include "session/SessionLog.h"
#include "session/SettingsPage.h"
#include "session/UserCommand.h"
#include "session/WindowPlacement.h"
#include "shell/DesktopAlert.h"
#include "shell/ProgressWindow.h"
#include "shell/ReportAnnouncer.h"
#include "shell/SleepWatcher.h"
#include "ui_MainForm.h"
#include "update/AutoUpgrader.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QWindow>

namespace {
// The window stands here until WindowPlacement::restore runs in FormCreate.
constexpr QPoint DesignedPosition(301, 261);
} // namespace

TMainForm::TMainForm(const Parts &parts, QWidget *parent)
    : QMainWindow(parent)
    , m_boxes(parts.dialogs)
    , m_workflow(std::make_unique<SessionWorkflow>(
          SessionWorkflow::Parts{m_boxes, parts.http, m_settings, *this, parts.network, {}}))
    , m_dialogs(m_boxes)
    , ui(std::make_unique<Ui::MainForm>())
    , m_upgrader(parts.upgrader) {
    // Set before the pages are built, because SettingsPage reads preferences in its constructor.
    m_settings.setIniFile(parts.settingsPath);
    m_settingsNotice = parts.settingsNotice;
    ui->setupUi(this);
    // The tabs' captions carry the design's blanks; a screen reader reads the names alone.
    ui->PageControl->tabBar()->setAccessibleTabName(ui->PageControl->indexOf(ui->TabConfigure),
                                                    tr("Settings"));
    ui->PageControl->tabBar()->setAccessibleTabName(ui->PageControl->indexOf(ui->TabTreeView),
                                                    tr("General Summary"));
    // The Settings page scrolls where the window is lower than its content (the designed
    // height with large fonts, or a small screen) instead of squeezing its rows; it keeps the
    // page's own background.
    ui->ConfigureScroll->viewport()->setAutoFillBackground(false);
    ui->ConfigureContent->setAutoFillBackground(false);
    setWindowTitle(ProgramVersion::ofBuild().caption());
    move(DesignedPosition); // the layout file only carries the size of a top-level window
    // Refresh and Logout take their pictures with the tool bar's colours.
    ui->BtnVantiro->setIcon(parts.icon);
    createStatusPanels();
    MainWindowLook::applyScale(*this, *ui, {m_statusPanels, ProgressBar});
    const QSize designed = MainWindowLook::DesignedSize;
    resize(LayoutScale(font()).size(designed.width(), designed.height()));
    MainWindowLook::applyColours(*this, *ui);
    createShortcuts();
    createViewMenu();
    // The tray asks isTerminating through a function, so it gets the answer of the moment and not
    // the one at construction.
    m_tray = std::make_unique<TrayPresence>(
        TrayPresence::Parts{*this, parts.icon, parts.trayAvailable, parts.trayHosts,
                            [this] { return isTerminating(); }});
    connectTrayMenu();
    // Which window has the keys, for whoever follows a run in the log.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [](QWindow *window) {
        qCDebug(lcSession).noquote()
            << "focus window:" << (window ? window->objectName() : QStringLiteral("none"));
    });
    m_progressDialog = std::make_unique<ProgressWindow>(this);
    m_progressDialog->setOnShow([this] { m_progressDialog->setPosition(0); });
    m_progressDialog->setOnProgress(
        [this](bool &) { runUserCommand(m_dialogs, [this] { ProgressDialogProgress(); }); });
    m_desktopAlert = std::make_unique<DesktopAlert>();
    if (!parts.icon.isNull())
        m_desktopAlert->setPicture(parts.icon);
    m_announcer = std::make_unique<ReportAnnouncer>(*m_desktopAlert, parts.notifications);
    connect(m_announcer.get(), &ReportAnnouncer::openRequested, this, [this](const QString &token) {
        if (token.isEmpty())
            DesktopAlertMessageClick();
        else
            showWindowOnRequest(token);
    });
    m_links = std::make_unique<ServiceLinks>(parts.browser, CommunicatorForm());
    m_savedPassword = std::make_unique<SavedPassword>(parts.credentials, m_dialogs, m_preferences);
    connectControls();
    // Needs m_progressDialog and ProgressBar, which are receivers of its connections, and runs
    // before FormCreate so that no signal of the starting workflow is missed.
    connectWorkflow();
    if (parts.sleepWatcher)
        bindCommand(parts.sleepWatcher, &SleepWatcher::resumed, [this] { resumedFromSleep(); });
    // Beside the settings file, or in $XDG_DATA_HOME where the settings file is in
    // $XDG_CONFIG_HOME.
    m_history = std::make_unique<HistoryController>(
        HistoryLocation::forSettingsFile(parts.settingsPath), ui->StatusBar);
    connect(m_history.get(), &HistoryController::alertRaised, this,
            [this](const QString &text) { m_announcer->announce(QStringLiteral("\n\r") + text); });
    // The report page takes references to the history, the announcer, the tray icon and the View
    // menu, and the settings page takes one to the report page, so they have to be made in this
    // order.
    m_reportPage = std::make_unique<ReportPage>(ReportPage::Parts{
        *ui, m_settings, m_dialogs, *m_history, *m_announcer, trayIcon(), *m_viewMenu});
    m_settingsPage = std::make_unique<SettingsPage>(
        SettingsPage::Parts{*ui, m_preferences, m_dialogs, *m_workflow, *m_announcer, *m_history,
                            *m_reportPage, parts.autostartFolder});
    // Before FormCreate, so the window is already put away when the workflow starts.
    if (parts.startHidden)
        MinimizeToTray();
    FormCreate();
}

// Defined here, where the classes behind the unique_ptr members are complete types, as their
// deletion needs.
TMainForm::~TMainForm() = default;

template <typename Sender, typename Signal, typename Handler>
void TMainForm::bindCommand(Sender *sender, Signal signal, Handler handler) {
    // The handler is stored by copy and run through runUserCommand with this window's dialogs.
    // Signal arguments are dropped, so handlers read what they need from the controls.
    connect(sender, signal, this, [this, handler] { runUserCommand(m_dialogs, handler); });
}

void TMainForm::createStatusPanels() {
    // Panel 0 shows the connection, panel 1 the activity or the loaded report's text, and panel 2
    // houses the progress bar.
    for (int i = 0; i < 3; ++i) {
        m_statusPanels[i] = new QLabel(this);
        m_statusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        ui->StatusBar->addWidget(m_statusPanels[i]);
    }
    m_statusPanels[0]->setText(tr("Not Connected"));
    ProgressBar = new QProgressBar(m_statusPanels[2]);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
}

void TMainForm::createViewMenu() {
    // View: Refresh (F5) while logged in, Retry Now while an automatic request waits for its
    // next try, and the report's orders once there is a report.
    m_viewMenu = new QMenu(tr("&View"), this);
    m_viewMenu->setObjectName(QStringLiteral("View1"));
    menuBar()->insertMenu(ui->Help1->menuAction(), m_viewMenu);
    m_refresh = m_viewMenu->addAction(tr("&Refresh"));
    m_refresh->setObjectName(QStringLiteral("Refresh1"));
    m_refresh->setShortcut(QKeySequence::Refresh);
    m_refresh->setEnabled(false);
    bindCommand(m_refresh, &QAction::triggered, [this] {
        // Tests the tool button, as the tray's refreshAvailable does, so the button's state
        // decides for menu and tray alike.
        if (ui->BtnRefresh->isEnabled())
            BtnRefreshClick();
    });
    m_retryNow = m_viewMenu->addAction(tr("Retry &Now"));
    m_retryNow->setObjectName(QStringLiteral("RetryNow"));
    m_retryNow->setVisible(false);
    bindCommand(m_retryNow, &QAction::triggered, [this] { m_workflow->retryNow(); });
}

void TMainForm::createShortcuts() {
    // The desktop's Quit keys; Ctrl+Q where the desktop names none (as Windows-like schemes).
    QList<QKeySequence> quitKeys = QKeySequence::keyBindings(QKeySequence::Quit);
    if (quitKeys.isEmpty())
        quitKeys << QKeySequence(Qt::CTRL | Qt::Key_Q);
    ui->Exit1->setShortcuts(quitKeys);
}

void TMainForm::focusAccountField() {
    if (ui->TxtUsername->text().isEmpty())
        ui->TxtUsername->setFocus();
    else
        ui->TxtPassword->setFocus();
}

void TMainForm::connectControls() {
    // textChanged also fires for text set by the program, so filling in the stored name or a saved
    // password can enable the login as well.
    connect(ui->TxtUsername, &QLineEdit::textChanged, this, &TMainForm::EnableLogin);
    connect(ui->TxtPassword, &QLineEdit::textChanged, this, &TMainForm::EnableLogin);
    ui->TxtUsername->installEventFilter(this);
    ui->TxtPassword->installEventFilter(this);
    bindCommand(ui->BtnLogin, &QPushButton::clicked, [this] { BtnLoginClick(); });
    bindCommand(ui->Exit1, &QAction::triggered, [this] { Exit1Click(); });
    bindCommand(ui->ExportReportAction, &QAction::triggered,
                [this] { m_reportPage->exportReport(); });
    bindCommand(ui->About1, &QAction::triggered, [this] { About1Click(); });
    bindCommand(ui->Support1, &QAction::triggered, [this] { Support1Click(); });
    bindCommand(ui->UserForum1, &QAction::triggered, [this] { UserForum1Click(); });
    bindCommand(ui->Update1, &QAction::triggered, [this] { Update1Click(); });
    bindCommand(ui->BtnVantiro, &QToolButton::clicked, [this] { BtnVantiroClick(); });
    bindCommand(ui->BtnRefresh, &QToolButton::clicked, [this] { BtnRefreshClick(); });
    bindCommand(ui->BtnLogout, &QToolButton::clicked, [this] { BtnLogoutClick(); });
    // activatePage blocks this signal, so pages that the program switches through it do not arrive
    // here.
    bindCommand(ui->PageControl, &QTabWidget::currentChanged, [this] { PageControlChange(); });
}

void TMainForm::connectTrayMenu() {
    TrayIcon &tray = trayIcon();
    bindCommand(tray.OnlineSupport1, &QAction::triggered, [this] { Support1Click(); });
    bindCommand(tray.UserForum2, &QAction::triggered, [this] { UserForum1Click(); });
    bindCommand(tray.UpdateSoftware1, &QAction::triggered, [this] { Update1Click(); });
    bindCommand(tray.Maximize1, &QAction::triggered, [this] { Maximize1Click(); });
    bindCommand(tray.Minimize1, &QAction::triggered, [this] { Minimize1Click(); });
    bindCommand(tray.Exit2, &QAction::triggered, [this] { Exit1Click(); });
    bindCommand(tray.Refresh, &QAction::triggered, [this] { BtnRefreshClick(); });
    // A function rather than a value: the answer is the button's state at the moment of asking.
    tray.refreshAvailable = [this] { return ui->BtnRefresh->isEnabled(); };
    bindCommand(tray.RetryNow, &QAction::triggered, [this] { m_workflow->retryNow(); });
    // QAction::isVisible is the action's own flag, not whether the menu is open, so it is true
    // during the whole of Retrying and WaitingForNetwork.
    tray.retryAvailable = [this] { return m_retryNow->isVisible(); };
}

void TMainForm::connectWorkflow() {
    SessionWorkflow &session = *m_workflow;
    connect(&session, &SessionWorkflow::stateChanged, this, &TMainForm::showState);
    connect(&session, &SessionWorkflow::activityChanged, this,
            [this](const QString &text) { setStatusPanel(1, text); });
    // The position goes back to 0 before the dialog appears, so it does not open with the end of
    // an earlier run.
    connect(&session, &SessionWorkflow::progressShown, this, [this](const QString &text) {
        m_progressDialog->setPosition(0);
        m_progressDialog->setText(text);
        m_progressDialog->show();
    });
    connect(&session, &SessionWorkflow::progressMoved, m_progressDialog.get(),
            &ProgressWindow::setPosition);
    connect(&session, &SessionWorkflow::progressHidden, m_progressDialog.get(),
            &ProgressWindow::hide);
    connect(&session, &SessionWorkflow::busyChanged, this, &TMainForm::setBusyCursor);
    connect(&session, &SessionWorkflow::responseHandled, ProgressBar, &QProgressBar::hide);
    // The check box is read when the signal arrives, so what counts is its state then, not at the
    // click on Login.
    connect(&session, &SessionWorkflow::accountStored, this,
            [this](const QString &account, const QString &password) {
                m_savedPassword->store(account, password, ui->ChkSavePassword->isChecked());
            });
    connect(&session, &SessionWorkflow::autoUpdateCheckWanted, this, [this] {
        if (m_upgrader)
            m_upgrader->setAutoCheck(true);
    });
    connect(&session, &SessionWorkflow::quitRequested, this, &TMainForm::quitRequested);
    connect(&session, &SessionWorkflow::outageAnnounced, this, [this](const QString &reason) {
        m_announcer->notify(
            tr("%1. The report stays; Vantiro Viewer tries again by itself.").arg(reason));
    });
    connect(&session, &SessionWorkflow::outageEnded, this,
            [this] { m_announcer->notify(tr("Vantiro can be reached again.")); });
}

// The filter only watches: it returns the base class's result, so the field still gets the key.
// Key_Return is the main key, Key_Enter the one on the number pad.
bool TMainForm::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && watched == ui->TxtPassword)
            runUserCommand(m_dialogs, [this] { TxtPasswordKeyPress(13); });
        else if (enter && watched == ui->TxtUsername)
            TxtUsernameEnter();
    }
    // A click in a field brings the button back after a login has disabled it, when both fields
    // are filled and no text has changed.
    if ((watched == ui->TxtUsername || watched == ui->TxtPassword) &&
        event->type() == QEvent::MouseButtonRelease)
        EnableLogin();
    return QMainWindow::eventFilter(watched, event);
}

// ---- start-up ----

void TMainForm::FormCreate() {
    {
        // One reading of the file for all that the start reads (it may hold thousands of sites).
        const IniSettings::SnapshotScope settingsRead(m_settings);
        ui->TxtUsername->setText(m_preferences.text(Preferences::Text::Username));
        WindowPlacement::restore(*this, m_preferences);
        // Has to precede showPreferences, which copies AutoLogin and its neighbours from the
        // workflow.
        m_workflow->FormCreate();
        m_settingsPage->showPreferences();
    }
    focusAccountField();
    ProgressBar->hide();
    configureUpdateChecker();
    // A copy for the callbacks, which may outlive this call, while the user can go on typing. The
    // first callback holds only as long as the name is the same and the password field is empty:
    // with shop1 looked up and shop2 typed meanwhile, it gives false.
    const QString account = ui->TxtUsername->text();
    m_savedPassword->read(
        account,
        [this, account] {
            return ui->TxtUsername->text() == account && ui->TxtPassword->text().isEmpty();
        },
        [this](const QString &password) { savedPasswordKnown(password); });
}

void TMainForm::savedPasswordKnown(const QString &password) {
    // The field comes first, since password() reads it; its textChanged also enables the login
    // button if there is a name.
    ui->TxtPassword->setText(password);
    m_workflow->logInAtStart();
}

void TMainForm::storeLayout() {
    WindowPlacement::store(*this, m_preferences);
}

void TMainForm::storeWindowPreferences() {
    m_settingsPage->storePreferences();
}

void TMainForm::configureUpdateChecker() {
    if (!m_upgrader)
        return;
    m_upgrader->InfoFileURL = CommunicatorForm().BaseURL + QStringLiteral("/desktop/updater.info");
    m_upgrader->ShowMessages = AutoUpgrader::StartUpMessages;
    m_upgrader->AutoCheckDelay = 15000;
    // UniqueConnection keeps a second call from making endForUpdate run twice; Qt supports it for
    // member functions, not for lambdas.
    connect(m_upgrader, &AutoUpgrader::handOverStarted, this, &TMainForm::endForUpdate,
            Qt::UniqueConnection);
}

// ---- the report's page ----

TTreeViewForm &TMainForm::TreeViewForm() {
    return m_reportPage->tree();
}

void TMainForm::loadReport(XmlDocument &document, int &reportCount, bool alert) {
    runAlways(
        [&] { setStatusPanel(1, m_reportPage->load(document, reportCount, alert, accountName())); },
        [this] { ProgressBar->setEnabled(false); });
}

void TMainForm::showReportPage() {
    m_reportPage->show();
    activatePage(ui->TabTreeView);
}

void TMainForm::showSettingsPage(bool focusAccount) {
    activatePage(ui->TabConfigure);
    if (focusAccount)
        ui->TxtUsername->setFocus();
}

void TMainForm::emptyReport() {
    m_reportPage->empty();
}

void TMainForm::hideReport() {
    m_reportPage->hide();
}

void TMainForm::PageControlChange() {
    if (ui->PageControl->currentWidget() == ui->TabTreeView)
        m_workflow->PageControlChange();
}

// ---- the account fields and the Settings page ----

QString TMainForm::accountName() const {
    return ui->TxtUsername->text();
}

QString TMainForm::password() const {
    return ui->TxtPassword->text();
}

// Only switches the button on, so it can be called after any change or click; showState switches
// it off once a login has succeeded.
void TMainForm::EnableLogin() {
    if (!ui->TxtUsername->text().isEmpty() && !ui->TxtPassword->text().isEmpty())
        ui->BtnLogin->setEnabled(true);
}

// With only one of the two filled, even if it is the password, the focus goes to the password
// field. The login is wrapped here because eventFilter calls this function without runUserCommand.
void TMainForm::TxtUsernameEnter() {
    // On to the password, or the login when both are there.
    if (ui->TxtPassword->text().isEmpty() || ui->TxtUsername->text().isEmpty())
        ui->TxtPassword->setFocus();
    else
        runUserCommand(m_dialogs, [this] { BtnLoginClick(); });
}

void TMainForm::TxtPasswordKeyPress(int key) {
    // 13 is the carriage return, which eventFilter passes for either Enter key.
    if (key == 13)
        BtnLoginClick();
}

void TMainForm::BtnSavePreferencesClick() {
    m_settingsPage->BtnSavePreferencesClick();
}

// ---- the session's state ----

void TMainForm::showState(SessionState state) {
    // The previous state tells a new login from a finished load: LoggingIn to LoggedIn shows the
    // tool bar and disables the login button, LoadingReport to LoggedIn leaves both alone.
    const SessionState before = std::exchange(m_shownState, state);
    const bool sessionCommands = m_workflow->offersSessionCommands();
    m_retryNow->setVisible(state == SessionState::Retrying ||
                           state == SessionState::WaitingForNetwork);
    ui->BtnRefresh->setEnabled(sessionCommands);
    ui->BtnLogout->setEnabled(sessionCommands);
    m_refresh->setEnabled(sessionCommands);
    // A copy: nothing reaches the tray until setState at the end, so the cases that return early
    // leave it as it was, failure text included.
    TrayIcon::State tray = trayIcon().state();
    tray.failure.clear();
    switch (state) {
    case SessionState::LoggedIn:
        ui->BtnVantiro->setEnabled(true);
        setStatusPanel(0, tr("Logged In"));
        tray.connection = TrayIcon::Connection::LoggedIn;
        if (before == SessionState::LoggingIn) {
            // A login has just succeeded.
            ui->CoolBar->setVisible(true);
            ui->CoolBar->setEnabled(true);
            ui->BtnLogin->setEnabled(false);
        }
        break;
    case SessionState::LoggingOut:
        ui->BtnVantiro->setEnabled(true);
        return;
    case SessionState::LoggedOff:
    case SessionState::Failed:
        setStatusPanel(0, tr("Logged Off"));
        ui->BtnLogin->setEnabled(true);
        tray.connection = state == SessionState::Failed ? TrayIcon::Connection::Failed
                                                        : TrayIcon::Connection::LoggedOff;
        tray.failure = m_workflow->failureText();
        break;
    case SessionState::NotConnected:
        tray.connection = TrayIcon::Connection::LoggedOff;
        break;
    // Shown as Failed in the tray together with the reason, while status panel 0 keeps its text.
    case SessionState::Retrying:
        tray.connection = TrayIcon::Connection::Failed;
        tray.failure = m_workflow->failureText();
        break;
    case SessionState::WaitingForNetwork:
        tray.connection = TrayIcon::Connection::WaitingForNetwork;
        break;
    case SessionState::LoggingIn:
    case SessionState::LoadingReport:
    case SessionState::Ending:
        // The tray keeps telling the last settled state while a request is out; a wait for
        // the network that the request ends leaves it as the session stands.
        if (tray.connection != TrayIcon::Connection::WaitingForNetwork)
            return;
        // From WaitingForNetwork to LoadingReport with a session, the tray turns to LoggedIn; from
        // LoggedIn to LoadingReport, the function has already returned above.
        tray.connection = CommunicatorForm().HasSession() ? TrayIcon::Connection::LoggedIn
                                                          : TrayIcon::Connection::LoggedOff;
        break;
    }
    trayIcon().setState(tray);
}

void TMainForm::setStatusPanel(int panel, const QString &text) {
    m_statusPanels[panel]->setText(text);
    qCDebug(lcSession).noquote() << "status panel" << panel << ":" << text;
}

void TMainForm::setBusyCursor(bool busy) {
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. Ignoring a
    // repeated value keeps them paired: busy, busy, idle gives one set and one restore.
    if (busy == m_busyCursor)
        return;
    m_busyCursor = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TMainForm::activatePage(QWidget *page) {
    // A page chosen by the program is not a page change of the user's.
    const QSignalBlocker blocker(ui->PageControl);
    // The blocker silences only the tab widget itself; its inner tab bar and page stack still
    // switch.
    ui->PageControl->setCurrentWidget(page);
}

// ---- links and boxes ----

void TMainForm::Update1Click() {
    if (!m_upgrader)
        return;
    m_upgrader->ShowMessages = AutoUpgrader::ManualMessages;
    m_upgrader->CheckUpdate();
}

// ---- the program's end ----

void TMainForm::endForUpdate() {
    // closeEvent hides the window only while isTerminating() is false, so this comes before the
    // workflow is told to end.
    close(); // hides the window to the tray
    m_workflow->endForUpdate();
}

void TMainForm::stopActivity() {
    m_workflow->stopActivity();
    m_progressDialog->hide();
    if (m_upgrader)
        m_upgrader->stop();
}

void TMainForm::hideAll() {
    hide();
    m_progressDialog->hide();
    // The tray icon does not go away with the window, so it is hidden explicitly.
    trayIcon().hide();
}

// The notice is taken out of its field at the first show, so a window started hidden holds it back
// until it is opened. The zero timer lets the show finish before the box opens, and the lambda
// keeps its own copy of the text.
void TMainForm::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    // Told once, when the user first sees the window.
    if (const QString notice = std::exchange(m_settingsNotice, QString()); !notice.isEmpty())
        QTimer::singleShot(0, this, [this, notice] { m_dialogs.information(notice); });
}

void TMainForm::closeEvent(QCloseEvent *event) {
    if (isTerminating()) {
        event->accept();
        return;
    }
    // An ignored close leaves the window alive, so the session and the report go on behind the
    // tray icon.
    event->ignore();
    MinimizeToTray();
}

void TMainForm::changeEvent(QEvent *event) {
    QMainWindow::changeEvent(event);
    // These events can come while the constructor still runs, before setupUi has made CoolBar or
    // createStatusPanels the progress bar. The pointer tests skip them then, and the constructor
    // applies colours and scale itself later.
    if (event->type() == QEvent::PaletteChange && ui->CoolBar)
        MainWindowLook::applyColours(*this, *ui);
    else if (event->type() == QEvent::FontChange && ProgressBar)
        MainWindowLook::applyScale(*this, *ui, {m_statusPanels, ProgressBar});
    else if (event->type() == QEvent::WindowStateChange && isMinimized() && m_tray)
        m_tray->windowMinimised();
}
