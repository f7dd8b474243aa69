/*
 * Runs the session behind the main window: it logs in, fetches the summary report, shows it,
 * repeats that on a timer and logs out. Requests go out through m_communicator and return through
 * HTTPDone to LoadXMLHeader, which picks the next step from the answer's header and the action
 * sent last. An empty SessionID is the shared sign of being logged off, so timers and commands
 * test it before they act. Clean-up that must survive a failure runs through runAlways. Quitting
 * goes by m_terminating and quitRequested, because closing the window otherwise just hides it in
 * the tray.
 */
#include "session/TMainForm.h"

#include "BuildConfig.h"
#include "core/Browser.h"
#include "core/CredentialStore.h"
#include "core/Dialogs.h"
#include "core/FreedMemory.h"
#include "core/NetworkStatus.h"
#include "core/ProgramVersion.h"
#include "history/AlertRule.h"
#include "history/HistoryController.h"
#include "history/HistoryLocation.h"
#include "look/ActionIcon.h"
#include "look/LayoutScale.h"
#include "look/ThemeColors.h"
#include "report/ReportExport.h"
#include "report/ReportLoader.h"
#include "report/ReportTreeModel.h"
#include "report/TTreeViewForm.h"
#include "response/XmlDocumentError.h"
#include "response/XmlFields.h"
#include "service/TCommunicatorForm.h"
#include "session/RunAlways.h"
#include "session/SessionLog.h"
#include "shell/AboutBox.h"
#include "shell/AutostartEntry.h"
#include "shell/DesktopAlert.h"
#include "shell/ProgressWindow.h"
#include "shell/ReportAnnouncer.h"
#include "shell/SleepWatcher.h"
#include "shell/TrayHostWatcher.h"
#include "shell/TrayIcon.h"
#include "shell/WindowFit.h"
#include "ui_MainForm.h"
#include "update/AutoUpgrader.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QScreen>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QWindow>

namespace {
const QString AccountSection = QStringLiteral("Account");
const QString LayoutSection = QStringLiteral("Layout");
const QString SettingsSection = QStringLiteral("Settings");
// Ten minutes between automatic refreshes. The timer's handler stops it, so the next period starts
// when something starts the timer again, usually the arrival of a report.
constexpr int RefreshIntervalMs = 600000;
// Pause between a successful login answer and the first report request, so the request is not made
// from within the handling of that answer.
constexpr int LoginFollowUpMs = 750;
constexpr QPoint DesignedPosition(301, 261);
// After a response this large, freed memory is handed back to the system.
constexpr qsizetype LargeResponseBytes = 1024 * 1024;
// The designed 600 x 400, and the report's trend column (100 wide) after its counters.
constexpr QSize DesignedSize(600 + 100, 400);
// Connection state, current activity and progress bar, from left to right, at the designed font
// size. applyLayoutScale grows them with the font and may widen the first further to fit its text.
constexpr int DesignedPanelWidths[3] = {100, 350, 150};
const QColor ToolBarFace(242, 243, 243);
} // namespace

// The order of the steps matters: each uses what earlier ones made. FormCreate comes last because
// it may start a login at once, which needs the progress window, tray icon, communicator and
// settings in place.
TMainForm::TMainForm(const Parts &parts, QWidget *parent)
    : QMainWindow(parent)
    , m_boxes(parts.dialogs)
    , m_dialogs(m_boxes)
    , m_browser(parts.browser)
    , m_credentials(parts.credentials)
    , ui(std::make_unique<Ui::MainForm>())
    , m_trayHosts(parts.trayHosts)
    , m_autostartFolder(parts.autostartFolder)
    , m_trayAvailable(parts.trayAvailable)
    , m_upgrader(parts.upgrader) {
    ui->setupUi(this);
    // The Settings page scrolls where the window is lower than its content (the designed
    // height with large fonts, or a small screen) instead of squeezing its rows; it keeps the
    // page's own background.
    ui->ConfigureScroll->viewport()->setAutoFillBackground(false);
    ui->ConfigureContent->setAutoFillBackground(false);
    setWindowTitle(ProgramVersion::ofBuild().caption());
    move(DesignedPosition); // the layout file only carries the size of a top-level window
    styleToolButtons(parts.icon);
    createStatusPanels();
    // Needs the panels and ProgressBar from createStatusPanels, since it sets their widths and
    // geometry.
    applyLayoutScale();
    resize(LayoutScale(font()).size(DesignedSize.width(), DesignedSize.height()));
    applyThemeColours();
    createShortcuts();
    createTrayIcon(parts.icon);
    // Which window has the keys, for whoever follows a run in the log.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [](QWindow *window) {
        qCDebug(lcSession).noquote()
            << "focus window:" << (window ? window->objectName() : QStringLiteral("none"));
    });
    // The handlers of these timers stop them on the first tick, so each start yields one action
    // and not a series.
    m_jvTimer.setInterval(RefreshIntervalMs);
    m_loginTimer.setInterval(LoginFollowUpMs);
    bindCommand(&m_jvTimer, &QTimer::timeout, &TMainForm::JvTimerTimer);
    bindCommand(&m_loginTimer, &QTimer::timeout, &TMainForm::LoginTimerTimer);
    m_networkWaitTimer.setInterval(NetworkWaitMs);
    bindCommand(&m_networkWaitTimer, &QTimer::timeout, &TMainForm::NetworkWaitTimerTimer);
    m_progressDialog = std::make_unique<ProgressWindow>(this);
    // Each showing starts from zero, because the position also measures how long a request has
    // been waited for (see ProgressDialogProgress).
    m_progressDialog->setOnShow([this] { m_progressDialog->setPosition(0); });
    m_progressDialog->setOnProgress(
        [this](bool &) { runCommand([this] { ProgressDialogProgress(); }); });
    m_desktopAlert = std::make_unique<DesktopAlert>();
    if (!parts.icon.isNull())
        m_desktopAlert->setPicture(parts.icon);
    m_announcer = std::make_unique<ReportAnnouncer>(*m_desktopAlert, parts.notifications);
    // An empty token means there is nothing to hand to the compositor, so the window is just
    // brought forward. A token is passed on, as a Wayland compositor may refuse activation without
    // one.
    connect(m_announcer.get(), &ReportAnnouncer::openRequested, this, [this](const QString &token) {
        if (token.isEmpty())
            DesktopAlertMessageClick();
        else
            showWindowOnRequest(token);
    });
    // Made before connectControls, because PageControlChange reads the session from it and can run
    // as soon as the page signal is connected.
    m_communicator = std::make_unique<TCommunicatorForm>(parts.http, m_dialogs, *this);
    m_settings.setIniFile(parts.settingsPath);
    connectControls();
    m_network = parts.network;
    if (m_network)
        m_network->onChange = [this] { runCommand([this] { networkChanged(); }); };
    // Taken now so that networkChanged can tell a return of the network from any other change.
    // Starting with the network down, the first change to another state counts as coming back.
    m_networkWasDown = networkKnownDown();
    if (parts.sleepWatcher)
        bindCommand(parts.sleepWatcher, &SleepWatcher::resumed, &TMainForm::resumedFromSleep);
    // Comes after the settings have their file, since the history preferences are read from it,
    // and before any report can arrive, since CreateTreeView attaches its view to m_history.
    connectHistory(parts);
    if (parts.startHidden)
        MinimizeToTray();
    // Ends the construction, because the saved password read in it can lead straight to a login.
    FormCreate();
}

// The network object comes from outside and its callback captures this window, so the callback is
// removed here. A later change of the network would otherwise call into a destroyed object.
TMainForm::~TMainForm() {
    if (m_network)
        m_network->onChange = nullptr;
}

void TMainForm::createStatusPanels() {
    for (int i = 0; i < 3; ++i) {
        m_statusPanels[i] = new QLabel(this);
        m_statusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        ui->StatusBar->addWidget(m_statusPanels[i]);
    }
    m_statusPanels[0]->setText(tr("Not Connected"));
    // A child of the third panel and in no layout, so applyLayoutScale must place it by hand
    // whenever the font changes.
    ProgressBar = new QProgressBar(m_statusPanels[2]);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
}

void TMainForm::styleToolButtons(const QIcon &icon) {
    // Refresh and Logout take their pictures with the tool bar's colours.
    ui->BtnVantiro->setIcon(icon);
}

// Runs at construction and again on each font change, so everything in it is computed from the
// designed sizes and not from the current ones. Repeated calls therefore do not add up.
void TMainForm::applyLayoutScale() {
    const LayoutScale scale(font());
    // The width stays fixed, at the designed width grown with the font.
    const int width = scale.pixels(DesignedSize.width());
    setMinimumSize(width, scale.pixels(DesignedSize.height()));
    setMaximumWidth(width);
    ui->CoolBar->setFixedHeight(scale.pixels(56));
    ui->Panel1->setFixedHeight(scale.pixels(3));
    for (QToolButton *button : {ui->BtnVantiro, ui->BtnRefresh, ui->BtnLogout}) {
        button->setMinimumSize(scale.size(56, 50));
        button->setIconSize(scale.size(24, 24));
    }
    // The designed 75 is a lower bound for this limit. A translated caption whose size hint is
    // wider raises it, so that the text is not cut off.
    for (QPushButton *button : {ui->BtnLogin, ui->BtnSavePreferences})
        button->setMaximumWidth(qMax(scale.pixels(75), button->sizeHint().width()));

    // Panel 0 also fits the longest of the connection states it shows.
    const QFontMetrics metrics(m_statusPanels[0]->font());
    // The widest of the three texts, measured in the panel's own font because translations differ
    // in length.
    int stateWidth = 0;
    for (const QString &state : {tr("Not Connected"), tr("Logged In"), tr("Logged Off")})
        stateWidth = qMax(stateWidth, metrics.horizontalAdvance(state));
    const int margin = 2 * m_statusPanels[0]->margin() + metrics.averageCharWidth();
    for (int i = 0; i < 3; ++i) {
        int panelWidth = scale.pixels(DesignedPanelWidths[i]);
        if (i == 0)
            panelWidth = qMax(panelWidth, stateWidth + margin);
        // Fixed, so a long status text cannot push its neighbours aside. With a scale of 1 and a
        // widest state of 110 including the margin, the first panel becomes max(100, 110) = 110,
        // while the others stay at 350 and 150.
        m_statusPanels[i]->setFixedWidth(panelWidth);
    }
    ProgressBar->setGeometry(0, 0, m_statusPanels[2]->width(), scale.pixels(16));
}

// Also runs when the desktop switches its palette. All colours start again from ToolBarFace and
// the window's palette, so going from light to dark and back leaves no trace of the former
// colours.
void TMainForm::applyThemeColours() {
    // The tool buttons' light grey face, or its dark equivalent under a dark palette; their
    // captions stay readable on it.
    const QColor face = ThemeColors::adapted(ToolBarFace, palette());
    const QColor caption = ThemeColors::readable(palette().color(QPalette::ButtonText), face);
    for (QToolButton *button : {ui->BtnVantiro, ui->BtnRefresh, ui->BtnLogout}) {
        // A copy of the button's own palette, so the roles not set here keep their colours.
        QPalette buttonPalette = button->palette();
        buttonPalette.setColor(QPalette::Button, face);
        buttonPalette.setColor(QPalette::ButtonText, caption);
        button->setPalette(buttonPalette);
    }
    // The caption colour is drawn into these pictures, so they have to be made anew with each
    // palette; otherwise they would keep the old colour beside a changed caption.
    ui->BtnRefresh->setIcon(ActionIcon::icon(ActionIcon::Refresh, *style(), caption));
    ui->BtnLogout->setIcon(ActionIcon::icon(ActionIcon::Close, *style(), caption));
    // The flat buttons show the tool bar's face through them.
    QPalette barPalette = ui->CoolBar->palette();
    barPalette.setColor(QPalette::Window, face);
    barPalette.setColor(QPalette::Button, face);
    ui->CoolBar->setPalette(barPalette);
    ui->CoolBar->setAutoFillBackground(true);
}

void TMainForm::createShortcuts() {
    // The desktop's Quit keys; Ctrl+Q where the desktop names none (as Windows-like schemes).
    QList<QKeySequence> quitKeys = QKeySequence::keyBindings(QKeySequence::Quit);
    if (quitKeys.isEmpty())
        quitKeys << QKeySequence(Qt::CTRL | Qt::Key_Q);
    ui->Exit1->setShortcuts(quitKeys);
    auto *refresh = new QAction(tr("Refresh"), this);
    refresh->setObjectName(QStringLiteral("RefreshShortcut"));
    refresh->setShortcut(QKeySequence::Refresh);
    // The action stands in no menu. Adding it to the window is what makes its shortcut work there.
    addAction(refresh);
    // F5 refreshes only while the Refresh button is there to press (logged in).
    connect(refresh, &QAction::triggered, this, [this] {
        if (ui->BtnRefresh->isEnabled())
            runCommand([this] { BtnRefreshClick(); });
    });
}

// Puts the cursor where typing is needed first: in the account field when it is empty, else in the
// password field.
void TMainForm::focusAccountField() {
    if (ui->TxtUsername->text().isEmpty())
        ui->TxtUsername->setFocus();
    else
        ui->TxtPassword->setFocus();
}

// Called before FormCreate fills the fields. The stored account and password then pass through
// textChanged like typed ones, and EnableLogin switches the Login button on for them.
void TMainForm::connectControls() {
    connect(ui->TxtUsername, &QLineEdit::textChanged, this, &TMainForm::EnableLogin);
    connect(ui->TxtPassword, &QLineEdit::textChanged, this, &TMainForm::EnableLogin);
    ui->TxtUsername->installEventFilter(this);
    ui->TxtPassword->installEventFilter(this);
    bindCommand(ui->BtnLogin, &QPushButton::clicked, &TMainForm::BtnLoginClick);
    bindCommand(ui->BtnSavePreferences, &QPushButton::clicked, &TMainForm::BtnSavePreferencesClick);
    bindCommand(ui->Exit1, &QAction::triggered, &TMainForm::Exit1Click);
    bindCommand(ui->ExportReportAction, &QAction::triggered, &TMainForm::exportReport);
    bindCommand(ui->About1, &QAction::triggered, &TMainForm::About1Click);
    bindCommand(ui->Support1, &QAction::triggered, &TMainForm::Support1Click);
    bindCommand(ui->UserForum1, &QAction::triggered, &TMainForm::UserForum1Click);
    bindCommand(ui->Update1, &QAction::triggered, &TMainForm::Update1Click);
    bindCommand(ui->BtnVantiro, &QToolButton::clicked, &TMainForm::BtnVantiroClick);
    bindCommand(ui->BtnRefresh, &QToolButton::clicked, &TMainForm::BtnRefreshClick);
    bindCommand(ui->BtnLogout, &QToolButton::clicked, &TMainForm::BtnLogoutClick);
    bindCommand(ui->PageControl, &QTabWidget::currentChanged, &TMainForm::PageControlChange);
}

void TMainForm::createTrayIcon(const QIcon &icon) {
    m_trayIcon = std::make_unique<TrayIcon>(icon);
    TrayIcon &tray = *m_trayIcon;
    // The tray menu asks for the state when it needs it. A window that is minimised for lack of a
    // tray host counts as shown, because m_inTray is set only once the window is really hidden.
    tray.windowShown = [this] { return !m_inTray; };
    bindCommand(tray.OnlineSupport1, &QAction::triggered, &TMainForm::Support1Click);
    bindCommand(tray.UserForum2, &QAction::triggered, &TMainForm::UserForum1Click);
    bindCommand(tray.UpdateSoftware1, &QAction::triggered, &TMainForm::Update1Click);
    bindCommand(tray.Maximize1, &QAction::triggered, &TMainForm::Maximize1Click);
    bindCommand(tray.Minimize1, &QAction::triggered, &TMainForm::Minimize1Click);
    bindCommand(tray.Exit2, &QAction::triggered, &TMainForm::Exit1Click);
    connect(&tray, &TrayIcon::restoreRequested, this, &TMainForm::RestoreFromTray);
    connect(&tray, &TrayIcon::hideRequested, this, &TMainForm::MinimizeToTray);
    bindCommand(tray.Refresh, &QAction::triggered, &TMainForm::BtnRefreshClick);
    // Follows the button, so the tray's Refresh is on offer under the same condition as the
    // window's own and as F5.
    tray.refreshAvailable = [this] { return ui->BtnRefresh->isEnabled(); };
    tray.updateWindowItems(true);
    // Qt's tray is made once a host is there: made earlier, it would never use a host that
    // comes up later.
    if (m_trayHosts)
        connect(m_trayHosts, &TrayHostWatcher::hostAppeared, this, &TMainForm::trayHostAppeared);
    if (trayAvailable())
        tray.show();
}

// Takes the window into the tray in two cases: while startHiddenWhenTrayAppears still waits, and
// when the window is minimised but not in the tray. A window the user sees open stays where it is.
void TMainForm::trayHostAppeared() {
    m_trayIcon->show();
    // A hidden start that waited, or gave up waiting and minimised, ends in the tray as asked.
    if (m_waitingForTray || (isMinimized() && !m_inTray)) {
        // Cleared first, so that the single-shot timer of the waiting start finds nothing left to
        // do when it fires.
        m_waitingForTray = false;
        MinimizeToTray();
    }
}

// Starts from the current state, so the time of the last report survives a change of connection.
// The failure text is replaced with every call, which lets an old failure disappear once the
// connection is restored.
void TMainForm::updateTrayState(TrayIcon::Connection connection, const QString &failure) {
    TrayIcon::State state = m_trayIcon->state();
    state.connection = connection;
    state.failure = failure;
    m_trayIcon->setState(state);
}

// Shows an exception derived from std::exception in an error box. Qt's event loop does not expect
// exceptions from handlers, so commands started by signals, timers and callbacks go through here.
void TMainForm::runCommand(const std::function<void()> &command) {
    try {
        command();
    } catch (const std::exception &error) {
        m_dialogs.error(QString::fromStdString(error.what()));
    }
}

// The event is passed on in each case, so the fields keep their normal behaviour and this only
// adds to it.
bool TMainForm::eventFilter(QObject *watched, QEvent *event) {
    if (watched == ui->TxtPassword && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The main Enter key and the one on the number pad both arrive as 13, the code
        // TxtPasswordKeyPress tests for.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            runCommand([this] { TxtPasswordKeyPress(13); });
    }
    // loginSucceeded switches the Login button off while both fields are still filled. A click
    // into either field brings it back without a change of text.
    if ((watched == ui->TxtUsername || watched == ui->TxtPassword) &&
        event->type() == QEvent::MouseButtonRelease)
        EnableLogin();
    return QMainWindow::eventFilter(watched, event);
}

// ---- start-up ----

void TMainForm::FormCreate() {
    // LoadXMLHeader quits the program on a logout answer when this holds "exit", so it has to be
    // empty for an ordinary logout.
    ExitMarker.clear();
    {
        // One reading of the file for all that the start reads (it may hold thousands of sites).
        const IniSettings::SnapshotScope settingsRead(m_settings);
        readAccount();
        readLayout();
        readPreferences();
    }
    focusAccountField();
    ui->ChkAutoLogin->setChecked(AutoLogin);
    ui->ChkAutoRefresh->setChecked(AutoRefresh);
    ui->ChkSummaryAlert->setChecked(SummaryAlert);
    ui->ChkAutoUpdateCheck->setChecked(AutoUpdateCheck);
    ui->ChkDesktopNotifications->setChecked(UseDesktopNotifications);
    m_announcer->setUseDesktopNotifications(UseDesktopNotifications);
    // Read from the autostart entry itself and not from the settings, so the box shows what will
    // really happen at the next login to the desktop.
    ui->ChkStartAtLogin->setChecked(AutostartEntry(m_autostartFolder).isEnabled());
    ProgressBar->hide();
    // The General Summary page is made when the first report arrives: it stays hidden until
    // then, and making it is a noticeable part of the start. Exporting needs that report.
    ui->ExportReportAction->setEnabled(false);
    ui->PageControl->setTabVisible(ui->PageControl->indexOf(ui->TabTreeView), false);
    // Zero means that no report has been received in this session. PageControlChange then fetches
    // one when the report page is opened.
    ReportCount = 0;
    configureUpdateChecker();
    // Checking for updates is switched on by the first successful login, and this mark keeps later
    // logins from doing it again.
    UpdateCheckArmed = false;
    // Must follow readPreferences and configureUpdateChecker: the password may already be known
    // when it returns, and AutoLogin then decides whether a login starts.
    readSavedPassword();
}

void TMainForm::readAccount() {
    const QString account = m_settings.ReadString(AccountSection, QStringLiteral("Username"), {});
    ui->TxtUsername->setText(account);
}

// Asks the keyring and goes on in a callback, which may come after the user has begun to type.
// Without an account there is no entry to ask for, so the older settings file is used directly.
void TMainForm::readSavedPassword() {
    const QString account = ui->TxtUsername->text();
    if (account.isEmpty()) {
        savedPasswordKnown(passwordFromOlderFile());
        return;
    }
    // The account is captured by value: the callback compares it with the field to see whether the
    // answer still belongs to what is shown.
    m_credentials.readPassword(
        account, this, [this, account](CredentialStore::Result result, const QString &password) {
            qCDebug(lcSession) << "keyring read:"
                               << (result == CredentialStore::Result::Found      ? "found"
                                   : result == CredentialStore::Result::NotFound ? "not found"
                                                                                 : "unavailable");
            // The user may have changed the account meanwhile: that entry is theirs.
            if (ui->TxtUsername->text() != account || !ui->TxtPassword->text().isEmpty())
                return;
            // A missing entry and an unavailable keyring are treated alike: both fall back to the
            // older file, which yields an empty string when it has no password either.
            savedPasswordKnown(result == CredentialStore::Result::Found ? password
                                                                        : passwordFromOlderFile());
        });
}

QString TMainForm::passwordFromOlderFile() {
    // An older settings file may still hold the password itself.
    return m_settings.ReadString(AccountSection, QStringLiteral("Password"), {});
}

// Setting the text also runs EnableLogin through the field's signal. The automatic login needs the
// preference and both fields, so an account without a password just waits for the user.
void TMainForm::savedPasswordKnown(const QString &password) {
    ui->TxtPassword->setText(password);
    if (AutoLogin && !ui->TxtUsername->text().isEmpty() && !ui->TxtPassword->text().isEmpty())
        autoLoginWhenReachable();
}

// The current position and size serve as defaults, so a first start keeps the designed ones. The
// stored values may come from a screen that has since been removed or changed, hence fitToScreen
// at the end.
void TMainForm::readLayout() {
    const int left = m_settings.ReadInteger(LayoutSection, QStringLiteral("mfl"), x());
    const int top = m_settings.ReadInteger(LayoutSection, QStringLiteral("mft"), y());
    move(left, top);
    const int height = m_settings.ReadInteger(LayoutSection, QStringLiteral("mfh"), this->height());
    const int width = m_settings.ReadInteger(LayoutSection, QStringLiteral("mfw"), this->width());
    resize(width, height);
    fitToScreen();
}

void TMainForm::fitToScreen() {
    QList<QRect> areas;
    // The primary screen goes first in the list and is skipped in the loop below, so it is not
    // listed twice. There may be no screen at all, and then the list stays empty.
    if (QScreen *primary = QGuiApplication::primaryScreen())
        areas << primary->availableGeometry();
    for (QScreen *screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            areas << screen->availableGeometry();
    // Before the window is shown its frame is not known yet: the title bar below the position
    // (the frame's corner) is reckoned with.
    const QSize titleBar(0, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
    // The title bar is added to both the window and its minimum, then taken off again for resize,
    // which counts the content alone. With a bar of 30, a window 400 high is fitted as 430 and, if
    // that fits, becomes 400 again.
    const QRect fitted =
        WindowFit::fitted(QRect(pos(), size() + titleBar), areas, minimumSize() + titleBar);
    move(fitted.topLeft());
    resize(fitted.size() - titleBar);
}

void TMainForm::readPreferences() {
    AutoLogin = m_settings.ReadBool(SettingsSection, QStringLiteral("autologin"), true);
    AutoRefresh = m_settings.ReadBool(SettingsSection, QStringLiteral("autorefresh"), true);
    SummaryAlert = m_settings.ReadBool(SettingsSection, QStringLiteral("summaryalert"), true);
    // The platform decides only as long as nothing is stored; a saved choice of the user wins on
    // any platform.
    AutoUpdateCheck = m_settings.ReadBool(SettingsSection, QStringLiteral("autoupdatecheck"), true);
    // A Wayland session does not let the program's own alert place itself.
    UseDesktopNotifications =
        m_settings.ReadBool(SettingsSection, QStringLiteral("desktopnotifications"),
                            QGuiApplication::platformName().startsWith(QLatin1String("wayland")));
}

TTreeViewForm &TMainForm::TreeViewForm() {
    CreateTreeView();
    return *m_treeViewForm;
}

// Makes the report view on first use and does nothing afterwards, so callers can ask for it
// freely. The widget belongs to the report page once it is in that page's layout.
void TMainForm::CreateTreeView() {
    if (m_treeViewForm)
        return;
    m_treeViewForm = new TTreeViewForm(
        m_settings, [this](const QString &message) { m_dialogs.error(message); }, ui->TabTreeView);
    m_treeViewForm->hide();
    ui->TabTreeView->layout()->addWidget(m_treeViewForm);
    m_treeViewForm->show();
    m_treeViewForm->clear();
    // Exporting needs a report to export.
    ReportTreeModel *model = m_treeViewForm->model();
    // The three signals cover the ways the number of rows can change, whether a report is loaded,
    // emptied or changed in part, so the export command matches the model without being set
    // elsewhere.
    connect(model, &QAbstractItemModel::modelReset, this, &TMainForm::updateExportCommand);
    connect(model, &QAbstractItemModel::rowsInserted, this, &TMainForm::updateExportCommand);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &TMainForm::updateExportCommand);
    updateExportCommand();
    m_history->attach(m_treeViewForm);
}

void TMainForm::updateExportCommand() {
    ui->ExportReportAction->setEnabled(m_treeViewForm->model()->rowCount() > 0);
}

// Keeps the chosen folder for the next export in this run. An empty path means the user cancelled,
// and an empty failure text means the file was written.
void TMainForm::exportReport() {
    if (m_exportFolder.isEmpty())
        m_exportFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path =
        m_dialogs.saveFileName(tr("Export Report"), m_exportFolder, tr("General Summary.csv"),
                               tr("CSV files (*.csv);;All files (*)"));
    if (path.isEmpty())
        return;
    m_exportFolder = QFileInfo(path).absolutePath();
    const QString failure =
        ReportExport::writeFile(path, ReportExport::csv(*TreeViewForm().model()));
    if (!failure.isEmpty())
        m_dialogs.warning(tr("The report could not be written to %1: %2.")
                              .arg(QDir::toNativeSeparators(path), failure));
}

// ---- login and preferences ----

void TMainForm::Login() {
    // Ends a wait for the network first. Otherwise the wait timer or the network's return could
    // start a second login on top of this one.
    endNetworkWait();
    // Marks the login as one whose account is to be stored when it succeeds; only logInQuietly
    // sets the opposite.
    m_quietLogin = false;
    m_communicator->UserAction = 1;
    setBusyCursor(true);
    showProgress(tr("Logging into Vantiro..."));
    setStatusPanel(1, tr("Logging in..."));
    // Only sends the request. Success is dealt with in LoadXMLHeader, and an answer that takes too
    // long in ProgressDialogProgress.
    m_communicator->Login(ui->TxtUsername->text(), ui->TxtPassword->text());
}

void TMainForm::BtnLoginClick() {
    Login();
}

// Only ever switches the button on. Other code switches it off after a successful login, so
// emptying a field leaves it as it is.
void TMainForm::EnableLogin() {
    if (!ui->TxtUsername->text().isEmpty() && !ui->TxtPassword->text().isEmpty())
        ui->BtnLogin->setEnabled(true);
}

void TMainForm::TxtPasswordKeyPress(int key) {
    if (key == 13)
        BtnLoginClick();
}

// The boxes are copied into the members first, because SaveSettings writes the members and not the
// controls. The history settings are missing here, as their own handlers store them at once.
void TMainForm::BtnSavePreferencesClick() {
    AutoLogin = ui->ChkAutoLogin->isChecked();
    AutoRefresh = ui->ChkAutoRefresh->isChecked();
    SummaryAlert = ui->ChkSummaryAlert->isChecked();
    AutoUpdateCheck = ui->ChkAutoUpdateCheck->isChecked();
    UseDesktopNotifications = ui->ChkDesktopNotifications->isChecked();
    m_announcer->setUseDesktopNotifications(UseDesktopNotifications);
    SaveSettings();
    applyStartAtLogin(ui->ChkStartAtLogin->isChecked());
    // Starting a running timer begins its period anew, so the next refresh comes a full ten
    // minutes after saving.
    if (AutoRefresh)
        m_jvTimer.start();
    else
        m_jvTimer.stop();
    m_dialogs.information(tr("Preferences Saved."));
}

void TMainForm::applyStartAtLogin(bool wanted) {
    const AutostartEntry entry(m_autostartFolder);
    // Nothing is written when the entry already is as wanted, so saving other preferences leaves
    // the autostart folder alone.
    if (wanted == entry.isEnabled())
        return;
    const QString failure =
        wanted ? entry.enable(QCoreApplication::applicationFilePath()) : entry.disable();
    if (failure.isEmpty())
        return;
    // After a failure the box goes back to the state on disk and does not keep showing a wish that
    // was not carried out.
    ui->ChkStartAtLogin->setChecked(entry.isEnabled());
    const QString text = wanted ? tr("The autostart entry %1 could not be written: %2.")
                                : tr("The autostart entry %1 could not be removed: %2.");
    m_dialogs.warning(text.arg(QDir::toNativeSeparators(entry.filePath()), failure));
}

void TMainForm::SaveSettings() {
    m_settings.WriteInteger(LayoutSection, QStringLiteral("mfl"), x());
    m_settings.WriteInteger(LayoutSection, QStringLiteral("mft"), y());
    m_settings.WriteInteger(LayoutSection, QStringLiteral("mfh"), height());
    m_settings.WriteInteger(LayoutSection, QStringLiteral("mfw"), width());
    m_settings.WriteBool(SettingsSection, QStringLiteral("autologin"), AutoLogin);
    m_settings.WriteBool(SettingsSection, QStringLiteral("autorefresh"), AutoRefresh);
    m_settings.WriteBool(SettingsSection, QStringLiteral("summaryalert"), SummaryAlert);
    m_settings.WriteBool(SettingsSection, QStringLiteral("autoupdatecheck"), AutoUpdateCheck);
    m_settings.WriteBool(SettingsSection, QStringLiteral("desktopnotifications"),
                         UseDesktopNotifications);
}

// A refused settings write throws before m_terminating is set and the signal is sent, so the
// program goes on running. endSession relies on this to see that it must still quit.
void TMainForm::SaveSettingsAndQuit() {
    SaveSettings();
    m_terminating = true;
    Q_EMIT quitRequested();
}

// With a session it hides the window and sends the logout first; without one it goes straight to
// saving and quitting. The final step also runs when the logout throws.
void TMainForm::Exit1Click() {
    runAlways(
        [this] {
            if (m_communicator->SessionID().isEmpty())
                return;
            // Has to come before SaveSettingsAndQuit sets m_terminating, since MinimizeToTray no
            // longer hides the window after that.
            MinimizeToTray();
            ExitMarker = QStringLiteral("exit");
            m_communicator->UserAction = 1;
            Logout();
            // Dropped at once, without waiting for the answer. It must follow Logout, which
            // returns without sending anything when the session is empty.
            m_communicator->SetSession({});
        },
        [this] { SaveSettingsAndQuit(); });
}

// ---- report requests, logout and timers ----

void TMainForm::GetSummaryReport() {
    setBusyCursor(true);
    // With the window in the tray a refresh runs without a progress window, so nothing appears
    // over the user's other work.
    if (!InTray())
        showProgress(tr("Downloading General Summary report..."));
    setStatusPanel(1, tr("Downloading General Summary..."));
    m_communicator->GetReport("summary");
}

void TMainForm::BtnRefreshClick() {
    m_communicator->UserAction = 1;
    // Every caller of GetSummaryReport sets this first. It tells serviceErrorReceived whether an
    // ended session may be renewed quietly or has to be shown to the user.
    m_reportIsRefresh = true;
    GetSummaryReport();
}

// Fetches the first report when the user opens the page before one has arrived. Page changes made
// by activatePage do not get here, as that blocks the signal; otherwise showing a report could
// request another.
void TMainForm::PageControlChange() {
    if (ui->PageControl->currentWidget() == ui->TabTreeView &&
        !m_communicator->SessionID().isEmpty() && ReportCount == 0) {
        m_reportIsRefresh = false;
        GetSummaryReport();
    }
}

void TMainForm::JvTimerTimer() {
    m_jvTimer.stop();
    if (m_communicator->SessionID().isEmpty())
        return;
    // Without a network the request would only fail and log the user off. The refresh is noted
    // instead, and networkChanged makes up for it.
    if (networkKnownDown()) {
        m_refreshWaits = true;
        showWaitingForNetwork();
        return;
    }
    // The timer is not restarted here: summaryReceived does that once the report has come, so a
    // slow answer delays the next refresh and does not overlap with it.
    automaticRefresh(false);
}

void TMainForm::LoginTimerTimer() {
    m_loginTimer.stop();
    // The session may have ended during the 750 ms since the login answer, and then there is
    // nothing to fetch.
    if (!m_communicator->SessionID().isEmpty()) {
        m_reportIsRefresh = false;
        GetSummaryReport();
    }
}

// ---- sleep and the network ----

bool TMainForm::networkKnownDown() const {
    // Down only when the network object says so. With no such object, or with any other reach,
    // requests are tried as usual.
    return m_network && m_network->reach() == NetworkStatus::Reach::Down;
}

// Called with true after sleep or a network change, where the timer may be stopped or about to
// fire. Restarting it keeps a second refresh from following closely on this one.
void TMainForm::automaticRefresh(bool rearmTimer) {
    m_refreshWaits = false;
    endTrayWait();
    if (rearmTimer) {
        // Not the user's request, whatever came last.
        m_communicator->UserAction = 0;
        if (AutoRefresh)
            m_jvTimer.start();
    }
    m_reportIsRefresh = true;
    GetSummaryReport();
}

void TMainForm::resumedFromSleep() {
    if (m_terminating || m_communicator->SessionID().isEmpty())
        return;
    // Refreshed at once when the network is there, else as soon as it is back.
    m_jvTimer.stop();
    if (networkKnownDown()) {
        m_refreshWaits = true;
        showWaitingForNetwork();
        return;
    }
    automaticRefresh(true);
}

void TMainForm::networkChanged() {
    const bool down = networkKnownDown();
    // True only on the step from down to not down. When the network goes down and returns, the
    // return refreshes; a further change while it is up does so only if a refresh is still
    // waiting.
    const bool cameBack = m_networkWasDown && !down;
    m_networkWasDown = down;
    if (down || m_terminating)
        return;
    // A waiting login goes before a refresh. Login clears the flag through endNetworkWait, so the
    // next change does not log in again.
    if (m_autoLoginWaits) {
        Login();
        return;
    }
    if ((m_refreshWaits || cameBack) && !m_communicator->SessionID().isEmpty())
        automaticRefresh(true);
}

void TMainForm::autoLoginWhenReachable() {
    if (!networkKnownDown()) {
        Login();
        return;
    }
    m_autoLoginWaits = true;
    showWaitingForNetwork();
    // Limits the wait. Whichever comes first, the network or this timer, starts the login, and
    // Login then cancels the other.
    m_networkWaitTimer.start();
}

void TMainForm::NetworkWaitTimerTimer() {
    m_networkWaitTimer.stop();
    if (m_autoLoginWaits)
        Login(); // fails as it would have at once, with the usual boxes
}

void TMainForm::showWaitingForNetwork() {
    setStatusPanel(1, tr("Waiting for the network…"));
    updateTrayState(TrayIcon::Connection::WaitingForNetwork);
}

void TMainForm::endNetworkWait() {
    m_networkWaitTimer.stop();
    m_autoLoginWaits = false;
    endTrayWait();
}

void TMainForm::endTrayWait() {
    // Touches the tray only while it shows the waiting state, so a failure shown there is not
    // covered by a plain connection state.
    if (m_trayIcon->state().connection != TrayIcon::Connection::WaitingForNetwork)
        return;
    updateTrayState(m_communicator->SessionID().isEmpty() ? TrayIcon::Connection::LoggedOff
                                                          : TrayIcon::Connection::LoggedIn);
}

// Sends the logout and empties the report, while DoLogout resets the window when the answer
// arrives. Refresh and Logout are disabled in between, so neither can be asked for on a session
// that is ending.
void TMainForm::Logout() {
    if (m_communicator->SessionID().isEmpty())
        return;
    showProgress(tr("Logging out..."));
    setStatusPanel(1, tr("Logging out..."));
    ui->BtnVantiro->setEnabled(true);
    ui->BtnRefresh->setEnabled(false);
    ui->BtnLogout->setEnabled(false);
    emptyTree();
    m_communicator->Logout();
    ReportCount = 0;
}

void TMainForm::BtnLogoutClick() {
    m_communicator->UserAction = 1;
    Logout();
}

// Doubles as the time limit for a request. Starting from 0 in steps of 2, the 45th call takes the
// position from 88 to 90, and the 46th finds 90 and gives up. showProgress sets it back, so each
// new request gets the full wait.
void TMainForm::ProgressDialogProgress() {
    if (progressPosition() >= 90) {
        // A request given up on is hung up on: an answer that comes later would set up a
        // session behind the box that says the connection failed.
        m_communicator->HangUp();
        FailedToConnect();
    } else
        setProgressPosition(progressPosition() + 2);
}

// ---- links ----

void TMainForm::Support1Click() {
    m_browser.openAddress(QString::fromUtf8(BuildConfig::WebHostUrl) + QStringLiteral("/email.php"),
                          false);
}

void TMainForm::UserForum1Click() {
    m_browser.openAddress(QString::fromUtf8(BuildConfig::ForumUrl) + QStringLiteral("/"), true);
}

void TMainForm::BtnVantiroClick() {
    const QString &base = m_communicator->BaseURL;
    if (!m_communicator->SessionID().isEmpty())
        m_browser.openAddress(base + QStringLiteral("/desktop/redirect.php?vda=1&vtSession=") +
                                  QString::fromLatin1(m_communicator->SessionID()),
                              true);
    else
        m_browser.openAddress(base + QStringLiteral("/"), true);
}

void TMainForm::About1Click() {
    AboutBox box(this);
    bindCommand(&box, &AboutBox::companyInfoClicked, &TMainForm::AboutDialogCustomClick);
    box.exec();
}

void TMainForm::Update1Click() {
    if (!m_upgrader)
        return;
    // Set for each manual check, because configureUpdateChecker has left the checker with the
    // messages meant for start-up.
    m_upgrader->ShowMessages = AutoUpgrader::ManualMessages;
    m_upgrader->CheckUpdate();
}

void TMainForm::AboutDialogCustomClick() {
    m_browser.openAddress(
        QString::fromUtf8(BuildConfig::WebHostUrl) + QStringLiteral("/aboutus.php"), false);
}

// ---- tray ----

void TMainForm::MinimizeToTray() {
    if (m_inTray)
        return;
    // Asked once and kept, so that the icon and the window follow the same answer even if a host
    // comes or goes in between.
    const bool trayHost = trayAvailable();
    if (trayHost)
        m_trayIcon->show();
    if (m_terminating)
        return;
    if (!trayHost) {
        // Without a tray host a hidden window could not be brought back: minimise instead.
        showMinimized();
        return;
    }
    // The icon is already there at this point, so the user has a way back before the window
    // disappears.
    hide();
    m_inTray = true;
    m_trayIcon->updateWindowItems(false);
}

// Also serves windows that are not in the tray, such as a minimised one; the steps do no harm to a
// window that is already open. While the program is ending the window stays away.
void TMainForm::RestoreFromTray() {
    if (m_terminating)
        return;
    showNormal();
    raise();
    activateWindow();
    m_inTray = false;
    m_trayIcon->updateWindowItems(true);
}

void TMainForm::Maximize1Click() {
    RestoreFromTray();
}

void TMainForm::Minimize1Click() {
    MinimizeToTray();
}

// Closing the window keeps the program and its refreshes running in the tray. Only once
// m_terminating is set is the close accepted.
void TMainForm::closeEvent(QCloseEvent *event) {
    if (m_terminating) {
        event->accept();
        return;
    }
    event->ignore();
    MinimizeToTray();
}

void TMainForm::changeEvent(QEvent *event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyThemeColours();
    else if (event->type() == QEvent::FontChange)
        applyLayoutScale();
    if (event->type() != QEvent::WindowStateChange || !isMinimized() || !trayAvailable())
        return;
    // Minimising sends the window to the tray instead of the taskbar; done once the state
    // change has been handled.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The minimised mark is removed before hiding, so the hidden window does not carry
            // that state and trayHostAppeared does not mistake it for one minimised for lack of a
            // tray.
            setWindowState(windowState() & ~Qt::WindowMinimized);
            MinimizeToTray();
        },
        Qt::QueuedConnection);
}

// ---- responses ----

bool TMainForm::HTTPBodyStart(const QByteArray &contentType) {
    // Accepting begins a load that HTTPBodyPiece feeds and HTTPDone finishes. For other types
    // m_xmlDoc is left alone.
    if (contentType != "text/xml")
        return false;
    m_xmlDoc.beginLoad();
    return true;
}

void TMainForm::HTTPBodyPiece(QByteArrayView piece) {
    m_xmlDoc.feed(piece);
}

void TMainForm::HTTPBodyDropped() {
    // Clears only a half-read document, for instance after a broken transfer. One that has been
    // read completely is left to releaseXmlDoc.
    if (m_xmlDoc.isLoading())
        m_xmlDoc.clear();
}

void TMainForm::HTTPDone(const QByteArray &contentType, qint64 fileSize, const QByteArray &stream) {
    // Reset before the answer is handled, so that a step in the handling can set it to 1 for the
    // next request and that value stays.
    m_communicator->UserAction = 0;
    // Runs after success and failure alike, so an unreadable answer leaves neither a progress
    // window nor a busy cursor behind. A body of exactly 1048576 bytes already counts as large.
    auto always = [this, fileSize] {
        releaseXmlDoc();
        ProgressBar->hide();
        hideProgress();
        setBusyCursor(false);
        // Once the transport has let go of the body too.
        if (fileSize >= LargeResponseBytes)
            QTimer::singleShot(0, this, [] { FreedMemory::returnToSystem(); });
    };
    runAlways(
        [&] {
            if (contentType == "text/xml") {
                if (m_xmlDoc.isLoading())
                    m_xmlDoc.finishLoad(); // read as it arrived
                else
                    m_xmlDoc.load(stream);
                LoadXMLHeader();
            }
        },
        always);
}

// Reads the header fields and chooses the step. A missing required field or an empty document ends
// in an exception, which passes through the final step here and the one in HTTPDone on its way
// out.
void TMainForm::LoadXMLHeader() {
    setBusyCursor(true);
    // Declared outside both steps, because the final one needs it. It stays empty when the header
    // could not be read, and the final step then only restores the cursor.
    QByteArray action;
    auto always = [this, &action] {
        if (action == "login" && !m_communicator->SessionID().isEmpty()) {
            // The first report after a login goes out as the user's own request, though a timer
            // sends it.
            m_communicator->UserAction = 1;
            m_loginTimer.start();
        } else if (action == "logout" && ExitMarker == QLatin1String("exit")) {
            SaveSettingsAndQuit();
        } else {
            setBusyCursor(false);
        }
    };
    runAlways(
        [&] {
            if (!m_xmlDoc.hasNodes()) {
                setBusyCursor(false);
                throw XmlDocumentError(QStringLiteral("The response holds no document."));
            }
            const XmlNode header = XmlFields::header(m_xmlDoc);
            using P = XmlFields::Presence;
            // Read before the error check, so that a logout answered with an error still ends the
            // program when the user has chosen to exit.
            action = TCommunicatorForm::toServiceCodePage(
                XmlFields::fieldText(header, "action", P::Required));
            // "0" means success and any other value an error. The session is dropped before the
            // message is handled, because serviceErrorReceived and logInQuietly take an empty
            // session as the sign that it has ended.
            if (XmlFields::fieldText(header, "eid", P::Required) != QLatin1String("0")) {
                m_communicator->SetSession({});
                serviceErrorReceived(XmlFields::fieldText(header, "msg", P::Required).left(255));
            } else if (action != "logout") {
                // Taken from every successful answer except a logout's, so an identifier changed
                // by the service is used from the next request on.
                m_communicator->SetSession(TCommunicatorForm::toServiceCodePage(
                    XmlFields::fieldText(header, "sessionid", P::Required)));
                // The branch goes by the request sent last, not by the answer's own action. A
                // login that brings an empty identifier does not count as a success.
                if (m_communicator->LastAction() == "login" &&
                    !m_communicator->SessionID().isEmpty())
                    loginSucceeded();
                else if (m_communicator->LastAction() == "summary")
                    summaryReceived(header);
            } else {
                DoLogout();
            }
        },
        always);
}

void TMainForm::serviceErrorReceived(const QString &message) {
    if (mayLogInQuietly()) {
        // Once the response has been handled in full; its progress window goes with it.
        QTimer::singleShot(0, this, [this] { runCommand([this] { logInQuietly(); }); });
        return;
    }
    // The tray gets the first line alone: from "Access denied", a line break and further text, it
    // shows "Access denied". The box below shows the whole message.
    updateTrayState(TrayIcon::Connection::Failed, message.section(u'\n', 0, 0));
    // Hidden before the box opens, since otherwise its position could go on rising behind the box
    // until the request is given up on.
    hideProgress();
    m_dialogs.warning(message);
    activatePage(ui->TabConfigure);
    // A login that came meanwhile (while the box was open) may hold a session again.
    if (m_communicator->SessionID().isEmpty())
        showLoggedOff();
    ui->TxtUsername->setFocus();
}

// Limited to a refresh of the summary, which means a login had worked before. An error on a login
// or on a first report goes to the user, so wrong credentials are not sent again and again.
bool TMainForm::mayLogInQuietly() const {
    return m_communicator->LastAction() == "summary" && m_reportIsRefresh && AutoLogin &&
           !m_terminating && !ui->TxtUsername->text().isEmpty() &&
           !ui->TxtPassword->text().isEmpty();
}

void TMainForm::logInQuietly() {
    // Checked again because this runs from the event queue: the user may have quit or logged in
    // since it was put there.
    if (m_terminating || !m_communicator->SessionID().isEmpty())
        return;
    qCDebug(lcSession) << "the session has ended: logging in again";
    // Its report is no refresh: a second service error shows its box.
    m_reportIsRefresh = false;
    // Tells loginSucceeded to leave the stored account and the keyring alone, as the fields may
    // hold something the user is still typing.
    m_quietLogin = true;
    m_communicator->UserAction = 0;
    setBusyCursor(true);
    if (!InTray())
        showProgress(tr("Logging into Vantiro..."));
    setStatusPanel(1, tr("Logging in..."));
    m_communicator->Login(ui->TxtUsername->text(), ui->TxtPassword->text());
}

void TMainForm::showLoggedOff() {
    DoLogout();
    ui->BtnRefresh->setEnabled(false);
    ui->BtnLogout->setEnabled(false);
}

// Brings the window into its logged-in state. The first report is not fetched here: LoadXMLHeader
// starts the timer for it in its final step.
void TMainForm::loginSucceeded() {
    // A quiet login again after an ended session changes nothing that is stored.
    if (!std::exchange(m_quietLogin, false))
        storeAccount();
    for (QToolButton *button : {ui->BtnVantiro, ui->BtnRefresh, ui->BtnLogout})
        button->setEnabled(true);
    ui->CoolBar->setVisible(true);
    ui->CoolBar->setEnabled(true);
    setStatusPanel(1, QString());
    setStatusPanel(0, tr("Logged In"));
    updateTrayState(TrayIcon::Connection::LoggedIn);
    ui->BtnLogin->setEnabled(false);
    if (AutoUpdateCheck && !UpdateCheckArmed) {
        UpdateCheckArmed = true;
        switchOnUpdateChecking();
    }
}

// Called only after the service has accepted the login, so a mistyped account or password never
// replaces a stored one.
void TMainForm::storeAccount() {
    const QString account = ui->TxtUsername->text();
    m_settings.WriteString(AccountSection, QStringLiteral("Username"), account);
    // The password itself lives in the keyring; the file only ever holds the empty string.
    m_settings.WriteString(AccountSection, QStringLiteral("Password"), QString());
    // The keyring is asked once the login has been handled in full, not in the middle of it.
    QTimer::singleShot(
        0, this,
        [this, account, password = ui->TxtPassword->text(),
         save = ui->ChkSavePassword->isChecked()] { storePassword(account, password, save); });
}

// Without the wish to save, an entry stored earlier for this account is removed too, so unticking
// the box takes effect at the next login.
void TMainForm::storePassword(const QString &account, const QString &password, bool save) {
    if (!save) {
        m_credentials.forgetPassword(account, this, [](bool forgotten) {
            qCDebug(lcSession) << "keyring forget:" << (forgotten ? "done" : "unavailable");
        });
        return;
    }
    m_credentials.writePassword(account, password, this, [this](bool saved) {
        qCDebug(lcSession) << "keyring write:" << (saved ? "done" : "unavailable");
        if (!saved)
            tellKeyringMissing();
    });
}

void TMainForm::tellKeyringMissing() {
    // Told once in a run: every further login on a desktop without a keyring would bring up the
    // same box.
    if (m_keyringWarningShown)
        return;
    m_keyringWarningShown = true;
    m_dialogs.information(
        tr("Your password could not be saved because no keyring is available on this desktop. "
           "You will need to enter it at the next start."));
}

void TMainForm::summaryReceived(XmlNode header) {
    // Must come before LoadXMLData, which uses the view without testing for it.
    CreateTreeView();
    if (XmlFields::fieldText(header, "sites", XmlFields::Presence::Required) != QLatin1String("0"))
        LoadXMLData();
    ui->PageControl->setTabVisible(ui->PageControl->indexOf(ui->TabTreeView), true);
    m_treeViewForm->show();
    activatePage(ui->TabTreeView);
    // Each report starts the period anew, so a refresh by hand also puts off the next automatic
    // one by ten minutes.
    if (AutoRefresh)
        m_jvTimer.start();
    else
        m_jvTimer.stop();
}

// Fills the view from the document and passes the outcome to the status bar, tray, history and
// alert. If the loading throws, none of these is told, but the cursor and progress window are
// still put right.
void TMainForm::LoadXMLData() {
    setBusyCursor(true);
    auto always = [this] {
        setBusyCursor(false);
        hideProgress();
        ProgressBar->setEnabled(false);
    };
    runAlways(
        [&] {
            ReportLoader loader(*m_treeViewForm, m_settings);
            const ReportLoader::Outcome outcome = loader.load(m_xmlDoc, ReportCount, SummaryAlert);
            setStatusPanel(1, outcome.statusText);
            // Keeps the connection, clears any failure and records the time of this report.
            m_trayIcon->setState(
                {m_trayIcon->state().connection, {}, QDateTime::currentDateTime()});
            m_history->reportLoaded(accountNameText());
            if (outcome.alertText)
                m_announcer->announce(*outcome.alertText);
        },
        always);
}

void TMainForm::switchOnUpdateChecking() {
    if (m_upgrader)
        m_upgrader->setAutoCheck(true);
}

// Does nothing in a build or start without an updater, as the other uses of m_upgrader do. The
// automatic check itself is switched on later, by the first login.
void TMainForm::configureUpdateChecker() {
    if (!m_upgrader)
        return;
    m_upgrader->InfoFileURL = m_communicator->BaseURL + QStringLiteral("/desktop/updater.info");
    m_upgrader->ShowMessages = AutoUpgrader::StartUpMessages;
    m_upgrader->AutoCheckDelay = 15000;
    connect(m_upgrader, &AutoUpgrader::handOverStarted, this, &TMainForm::endForUpdate,
            Qt::UniqueConnection);
}

// Ends the program when no one may be left to answer a box: a failed save is logged and not shown.
// Calling it again while the end is under way just repeats the signal.
void TMainForm::endSession() {
    if (m_terminating) {
        Q_EMIT quitRequested();
        return;
    }
    try {
        Exit1Click();
    } catch (const std::exception &error) {
        qCWarning(lcSession) << "ending without the settings saved:" << error.what();
    }
    // Still false when saving threw inside Exit1Click. The quit signal has then not been sent, so
    // it is sent here without the settings.
    if (!m_terminating) {
        m_terminating = true;
        Q_EMIT quitRequested();
    }
}

// Stops what could still send a request or open a window by itself: the timers, the waits for the
// network, the progress window and the updater.
void TMainForm::stopActivity() {
    m_jvTimer.stop();
    m_loginTimer.stop();
    endNetworkWait();
    m_refreshWaits = false;
    m_progressDialog->hide();
    if (m_upgrader)
        m_upgrader->stop();
}

void TMainForm::endForUpdate() {
    // Must come before m_terminating is set: closeEvent would otherwise accept the close instead
    // of hiding the window.
    close(); // hides the window to the tray
    m_terminating = true;
    Q_EMIT quitRequested();
}

void TMainForm::DesktopAlertMessageClick() {
    if (InTray())
        RestoreFromTray();
    // An open box blocks input to the main window, so the focus is left with the box.
    if (QApplication::activeModalWidget())
        return;
    activateWindow();
    setFocus();
}

void TMainForm::HTTPProgress() {}

// Resets the window to logged off without sending anything. It serves a logout answer, a service
// error and a failed connection alike, so it must also work when the session is already empty.
void TMainForm::DoLogout() {
    hideProgress();
    if (!m_communicator->SessionID().isEmpty()) {
        m_communicator->SetSession({});
        releaseXmlDoc();
    }
    hideTreeView();
    activatePage(ui->TabConfigure);
    setStatusPanel(0, tr("Logged Off"));
    setStatusPanel(1, QString());
    // A failure stays visible in the tray with its text, since "logged off" alone would hide the
    // reason.
    if (m_trayIcon->state().connection != TrayIcon::Connection::Failed)
        updateTrayState(TrayIcon::Connection::LoggedOff);
    ui->BtnLogin->setEnabled(true);
    m_jvTimer.stop();
    m_loginTimer.stop();
    ReportCount = 0;
    setBusyCursor(false);
    // A refresh that waited for the network has nothing left to refresh.
    m_refreshWaits = false;
    endTrayWait();
}

void TMainForm::FailedToConnect() {
    DoLogout();
    const QString failed = tr("Connection to Vantiro failed.");
    // Set before the box opens, because warning returns only after the user has answered and the
    // tray should show the failure meanwhile.
    updateTrayState(TrayIcon::Connection::Failed, failed);
    m_dialogs.warning(failed);
}

QString TMainForm::accountNameText() const {
    return ui->TxtUsername->text();
}

QString TMainForm::passwordText() const {
    return ui->TxtPassword->text();
}

void TMainForm::setStatusPanel(int panel, const QString &text) {
    m_statusPanels[panel]->setText(text);
    qCDebug(lcSession).noquote() << "status panel" << panel << ":" << text;
}

// Qt stacks override cursors, and each needs its own restore. The flag keeps at most one on the
// stack, so after three calls with true a single false brings the normal cursor back.
void TMainForm::setBusyCursor(bool busy) {
    if (busy == m_busyCursor)
        return;
    m_busyCursor = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TMainForm::showProgress(const QString &text) {
    // Set here as well as on showing, because the window may already be open for an earlier
    // request and would then pass on its used-up waiting time.
    m_progressDialog->setPosition(0);
    m_progressDialog->setText(text);
    m_progressDialog->show();
}

void TMainForm::hideProgress() {
    m_progressDialog->hide();
}

int TMainForm::progressPosition() const {
    return m_progressDialog->position();
}

void TMainForm::setProgressPosition(int position) {
    m_progressDialog->setPosition(position);
}

void TMainForm::emptyTree() {
    // There is no view before the first report, so a logout without one has nothing to empty.
    if (m_treeViewForm)
        m_treeViewForm->clear();
}

void TMainForm::hideTreeView() {
    if (m_treeViewForm)
        m_treeViewForm->hide();
}

void TMainForm::releaseXmlDoc() {
    // Several paths release the document after one answer; the test lets the later ones pass
    // without effect.
    if (m_xmlDoc.isActive()) {
        m_xmlDoc.clear();
        m_xmlDoc.setActive(false);
    }
}

void TMainForm::activatePage(QWidget *page) {
    // A page chosen by the program is not a page change of the user's.
    const QSignalBlocker blocker(ui->PageControl);
    ui->PageControl->setCurrentWidget(page);
}

namespace {
// A tray host may come up a few seconds after the program at the start of a login session.
constexpr int TrayHostWaitMs = 30000;
} // namespace

void TMainForm::showAtStart(bool hiddenRequested) {
    if (!hiddenRequested)
        show();
    else if (!m_inTray)
        startHiddenWhenTrayAppears();
}

void TMainForm::startHiddenWhenTrayAppears() {
    // The watcher tells when a host comes up; until then the window stays hidden, and after a
    // while it is shown minimised, so that it can be reached. A host that comes up later still
    // takes it into the tray.
    qCDebug(lcSession) << "waiting for a tray host";
    m_waitingForTray = true;
    // After 30 seconds the host is asked for once more. The flag shows whether the wait has been
    // settled in the meantime, by a host or by a request for the window.
    QTimer::singleShot(TrayHostWaitMs, this, [this] {
        if (!m_waitingForTray)
            return;
        m_waitingForTray = false;
        if (m_trayAvailable())
            MinimizeToTray();
        else
            showMinimized();
    });
}

// Leaves a window in the tray alone while its icon can bring it back, and restores it when the
// tray has gone. Otherwise it is shown and raised, after being brought back from a minimised state
// if needed.
void TMainForm::comeForward() {
    if (m_inTray) {
        if (!m_trayAvailable())
            RestoreFromTray();
        return;
    }
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void TMainForm::showWindowOnRequest(const QString &activationToken) {
    if (m_terminating)
        return;
    // Qt's Wayland window hands this token to the compositor with its next activation.
    if (!activationToken.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
    // Ends a hidden start that still waits for a tray; its timer would otherwise hide the window
    // the user has just asked for.
    m_waitingForTray = false;
    RestoreFromTray();
}

// Takes everything off the screen without touching m_inTray or sending a request, unlike
// MinimizeToTray, which leaves the icon as a way back.
void TMainForm::hideAll() {
    hide();
    m_progressDialog->hide();
    m_trayIcon->hide();
}

// ---- history of reports ----

void TMainForm::connectHistory(const Parts &parts) {
    // Beside the settings file, or in $XDG_DATA_HOME where the settings file is in
    // $XDG_CONFIG_HOME.
    m_history = std::make_unique<HistoryController>(
        HistoryLocation::forSettingsFile(parts.settingsPath), ui->StatusBar);
    // The controls get their stored values before their signals are connected further down, so
    // reading the settings does not write them straight back.
    const bool keep = m_settings.ReadBool(SettingsSection, QStringLiteral("keephistory"), true);
    m_history->setKeepHistory(keep);
    ui->ChkKeepHistory->setChecked(keep);
    ui->ChkSmartAlerts->setChecked(
        m_settings.ReadBool(SettingsSection, QStringLiteral("smartalerts"), false));
    ui->SpinAlertFactor->setValue(
        m_settings.ReadInteger(SettingsSection, QStringLiteral("alertfactor"),
                               AlertRule::DefaultFactor));
    m_history->setAlerts(ui->ChkSmartAlerts->isChecked(), ui->SpinAlertFactor->value());
    connect(m_history.get(), &HistoryController::alertRaised, this,
            [this](const QString &text) { m_announcer->announce(QStringLiteral("\n\r") + text); });
    connect(ui->ChkKeepHistory, &QCheckBox::toggled, this,
            [this](bool checked) { runCommand([this, checked] { KeepHistoryToggled(checked); }); });
    bindCommand(ui->BtnForgetHistory, &QPushButton::clicked, &TMainForm::BtnForgetHistoryClick);
    bindCommand(ui->ChkSmartAlerts, &QCheckBox::toggled, &TMainForm::historyAlertSettingsChanged);
    bindCommand(ui->SpinAlertFactor, &QSpinBox::valueChanged,
                &TMainForm::historyAlertSettingsChanged);
}

// Takes effect and is stored at once, without Save Preferences. If the write is refused, the
// history already follows the new choice for this run and the error is shown.
void TMainForm::KeepHistoryToggled(bool keep) {
    m_history->setKeepHistory(keep);
    m_settings.WriteBool(SettingsSection, QStringLiteral("keephistory"), keep);
}

void TMainForm::BtnForgetHistoryClick() {
    if (m_dialogs.question(tr("Forget History"),
                           tr("Delete every report kept in the history? The trends start again "
                              "from the next report.")))
        m_history->forget();
}

// Serves both the box and the factor, and passes on the two values together because the history
// takes them as a pair. Each step of the spin box therefore writes the settings.
void TMainForm::historyAlertSettingsChanged() {
    m_history->setAlerts(ui->ChkSmartAlerts->isChecked(), ui->SpinAlertFactor->value());
    m_settings.WriteBool(SettingsSection, QStringLiteral("smartalerts"),
                         ui->ChkSmartAlerts->isChecked());
    m_settings.WriteInteger(SettingsSection, QStringLiteral("alertfactor"),
                            ui->SpinAlertFactor->value());
}
