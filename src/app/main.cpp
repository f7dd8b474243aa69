#include "app/UpdatePublicKey.h"
#include "service/NetworkHttpTransport.h"
#include "session/TMainForm.h"
#include "settings/KeychainCredentialStore.h"
#include "settings/SettingsLocation.h"
#include "shell/AutoUpgrader.h"
#include "shell/HandOverLauncher.h"
#include "shell/MessageBoxDialogs.h"
#include "shell/ProgramIcon.h"
#include "shell/ProgressWindow.h"
#include "shell/SingleInstance.h"
#include "shell/StartSwitches.h"
#include "shell/SystemBrowser.h"
#include "shell/TrayIcon.h"
#include "shell/UpdateMessageBoxDialogs.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>

namespace {

// A tray host may come up a few seconds after the program at the start of a login session.
constexpr int TrayHostWaitMs = 30000;
constexpr int TrayHostPollMs = 500;
constexpr int LastRequestWaitMs = 3000;

// Starts the window hidden in the tray once a tray host is there; without one after the
// wait, the window is shown minimised so that it can always be reached.
void startHiddenWhenTrayAppears(TMainForm &window) {
    auto *poll = new QTimer(&window);
    const QDeadlineTimer deadline(TrayHostWaitMs);
    QObject::connect(poll, &QTimer::timeout, &window, [poll, deadline, &window] {
        if (TrayIcon::isAvailable()) {
            poll->deleteLater();
            window.MinimizeToTray();
        } else if (deadline.hasExpired()) {
            poll->deleteLater();
            window.showMinimized();
        }
    });
    poll->start(TrayHostPollMs);
}

// A second copy asked this one to come forward.
void comeForward(TMainForm &window) {
    if (window.InTray()) {
        if (!window.trayAvailable())
            window.RestoreFromTray();
        return;
    }
    if (window.isMinimized())
        window.showNormal();
    window.show();
    window.raise();
    window.activateWindow();
}

// An exit while logged in has just sent the logout request: give it a moment to reach the
// service before the program ends, without handling its answer.
void letLastRequestGoOut(HttpTransport &http) {
    if (!http.isBusy())
        return;
    QEventLoop wait;
    http.events = HttpTransportEvents{};
    http.events.OnDone = [&wait](const QByteArray &, qint64, const QByteArray &) { wait.quit(); };
    http.events.OnAnyError = [&wait] { wait.quit(); };
    QTimer::singleShot(LastRequestWaitMs, &wait, &QEventLoop::quit);
    wait.exec();
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantiro Viewer"));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(ProgramIcon::icon());

    const StartSwitches switches(QCoreApplication::arguments());
    switch (switches.action()) {
    case StartSwitches::Action::ShowHelp:
        std::fputs(qPrintable(StartSwitches::usageText()), stdout);
        return 0;
    case StartSwitches::Action::ShowVersion:
        std::printf("%s\n", qPrintable(StartSwitches::versionText()));
        return 0;
    case StartSwitches::Action::Run:
        break;
    }

    SingleInstance instance;
    if (!instance.tryToRun())
        return 0;

    HandOverLauncher::removeLeftovers(QDir::tempPath());
    MessageBoxDialogs dialogs(nullptr);
    SystemBrowser browser;
    KeychainCredentialStore credentials;
    NetworkHttpTransport http;
    NetworkHttpTransport updateHttp;
    UpdateMessageBoxDialogs updateDialogs;
    AutoUpgrader upgrader({updateHttp,
                           updateDialogs,
                           browser,
                           QCoreApplication::applicationFilePath(),
                           UpdatePublicKey::base64(),
                           QDir::tempPath(),
                           {}});
    const bool trayNow = TrayIcon::isAvailable();
    const TMainForm::Parts parts{dialogs,
                                 browser,
                                 credentials,
                                 http,
                                 SettingsLocation::resolve(QCoreApplication::applicationDirPath()),
                                 ProgramIcon::icon(),
                                 switches.startHidden() && trayNow,
                                 &upgrader};
    TMainForm window(parts);
    dialogs.setMainWindow(&window);
    // Ends the event loop without asking windows to close: the progress window refuses that.
    QObject::connect(
        &window, &TMainForm::quitRequested, &app, [] { QCoreApplication::exit(0); },
        Qt::QueuedConnection);
    QObject::connect(&instance, &SingleInstance::activationRequested, &window,
                     [&window] { comeForward(window); });

    if (!switches.startHidden())
        window.show();
    else if (!trayNow)
        startHiddenWhenTrayAppears(window);
    const int status = app.exec();
    window.hide();
    window.ProgressDialog().hide();
    window.trayIcon().icon()->hide();
    letLastRequestGoOut(http);
    return status;
}
