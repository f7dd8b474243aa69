#include "app/UpdatePublicKey.h"
#include "core/ProductName.h"
#include "service/NetworkHttpTransport.h"
#include "service/TCommunicatorForm.h"
#include "session/TMainForm.h"
#include "settings/KeychainCredentialStore.h"
#include "settings/SettingsLocation.h"
#include "shell/MessageBoxDialogs.h"
#include "shell/ProgramIcon.h"
#include "shell/SingleInstance.h"
#include "shell/StartSwitches.h"
#include "shell/SystemBrowser.h"
#include "shell/TrayIcon.h"
#include "update/AutoUpgrader.h"
#include "update/HandOverLauncher.h"
#include "update/UpdateMessageBoxDialogs.h"

#include <QApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(productName());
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
    SystemBrowser browser({}, &dialogs);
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
                     &TMainForm::comeForward);

    window.showAtStart(switches.startHidden());
    const int status = app.exec();
    window.hideAll();
    // An exit while logged in has just sent the logout: the loop runs on until it is out.
    if (window.CommunicatorForm().letLastRequestGoOut([] { QCoreApplication::exit(0); }))
        app.exec();
    return status;
}
