#include "app/SelfReplacement.h"
#include "app/UpdatePublicKey.h"
#include "core/FreedMemory.h"
#include "core/ProductName.h"
#include "look/ProgramStyle.h"
#include "service/NetworkHttpTransport.h"
#include "service/TCommunicatorForm.h"
#include "session/StatusReadout.h"
#include "session/TMainForm.h"
#include "settings/IniFile.h"
#include "settings/KeychainCredentialStore.h"
#include "settings/SettingsLocation.h"
#include "shell/AfterFirstFrame.h"
#include "shell/DesktopNotifications.h"
#include "shell/MessageBoxDialogs.h"
#include "shell/ProgramIcon.h"
#include "shell/ProgramTranslations.h"
#include "shell/SingleInstance.h"
#include "shell/SleepWatcher.h"
#include "shell/StartSwitches.h"
#include "shell/SystemBrowser.h"
#include "shell/SystemNetworkStatus.h"
#include "shell/TerminationSignals.h"
#include "shell/TrayHostWatcher.h"
#include "shell/TrayIcon.h"
#include "update/AutoUpgrader.h"
#include "update/UpdateMessageBoxDialogs.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QJsonDocument>
#include <QLocale>
#include <QSessionManager>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace {
// How long an exit waits at most for the keyring to finish a save.
constexpr int KeyringExitWaitMs = 10000;

// "--status": prints what the running copy answers, as it came (one JSON line) or as lines for
// people. This copy takes no lock and makes no window; without an answer it says why on stderr
// and gives 1.
int printStatus(int &argc, char **argv, bool asJson) {
    const QCoreApplication app(argc, argv);
    ProgramTranslations translations;
    translations.install(QLocale::system().uiLanguages());
    const SingleInstance::StatusAnswer answer = SingleInstance().askForStatus();
    switch (answer.outcome) {
    case SingleInstance::StatusAnswer::Outcome::Answered:
        break;
    case SingleInstance::StatusAnswer::Outcome::NoRunningCopy:
        std::fprintf(stderr, "%s\n", qPrintable(SingleInstance::noRunningCopyText()));
        return 1;
    case SingleInstance::StatusAnswer::Outcome::NoAnswer:
        std::fprintf(stderr, "%s\n", qPrintable(SingleInstance::noStatusAnswerText()));
        return 1;
    }
    const QByteArray text = asJson
                                ? QJsonDocument(answer.status).toJson(QJsonDocument::Compact) + '\n'
                                : StatusReadout::describe(answer.status).toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    return 0;
}
} // namespace

int main(int argc, char *argv[]) {
    // Help, version and the lack of a display are answered before any GUI object exists.
    const StartSwitches switches(StartSwitches::argumentsOf(argc, argv));
    if (const auto status = switches.answerBeforeGui(QProcessEnvironment::systemEnvironment()))
        return *status;
    if (switches.action() == StartSwitches::Action::ShowStatus)
        return printStatus(argc, argv, switches.statusAsJson());

    QApplication app(argc, argv);
    // Before the first text is made: the user's language where the program speaks it.
    ProgramTranslations translations;
    translations.install(QLocale::system().uiLanguages());
    // Built over the style Qt has just made for the desktop, which it takes over: not a second one.
    QApplication::setStyle(new ProgramStyle(QApplication::style()));
    QApplication::setApplicationName(productName());
    QGuiApplication::setDesktopFileName(desktopEntryId());
    QApplication::setQuitOnLastWindowClosed(false);
    // One icon for all windows, which keeps each size it paints.
    const QIcon programIcon = ProgramIcon::icon();

    SingleInstance instance;
    // The desktop's activation token is for the copy that shows the window.
    const SingleInstance::Request request{switches.showWindow(),
                                          qEnvironmentVariable("XDG_ACTIVATION_TOKEN")};
    if (!instance.tryToRun(request)) {
        if (instance.failure().isEmpty()) {
            // The running copy comes forward, unless its window stays in the tray.
            if (instance.runningCopyStaysInTray())
                std::fprintf(stderr, "%s\n", qPrintable(SingleInstance::inTrayNotice()));
            return 0;
        }
        // A copy that cannot start says why, where a terminal and where a desktop shows it.
        qCritical().noquote() << instance.failure();
        MessageBoxDialogs(nullptr).warning(instance.failure());
        return 1;
    }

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
                           {},
                           QCoreApplication::applicationPid(),
                           SelfReplacement::enabled()});
    SystemNetworkStatus network(QUrl(TCommunicatorForm::builtInBaseUrl()).host());
    SleepWatcher sleepWatcher(QDBusConnection::systemBus());
    DesktopNotifications notifications;
    TrayHostWatcher trayHosts;
    const bool trayNow = trayHosts.hostPresent();
    const SettingsLocation::Resolution settingsLocation = SettingsLocation::locate(
        QCoreApplication::applicationDirPath(), SelfReplacement::install());
    const TMainForm::Parts parts{dialogs,
                                 browser,
                                 credentials,
                                 http,
                                 settingsLocation.path,
                                 programIcon,
                                 switches.startHidden() && trayNow,
                                 &upgrader,
                                 &TrayIcon::isAvailable,
                                 &network,
                                 &sleepWatcher,
                                 &notifications,
                                 &trayHosts,
                                 {},
                                 settingsLocation.notice};
    TMainForm window(parts);
    dialogs.setMainWindow(&window);
    // Ends the event loop without asking windows to close: the progress window refuses that.
    // A request still queued when the loop has ended does not cut short the wait after it.
    bool loopEnded = false;
    QObject::connect(
        &window, &TMainForm::quitRequested, &app,
        [&loopEnded] {
            if (!loopEnded)
                QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);
    // The end of the desktop session, a shutdown, `systemctl stop`, Ctrl+C: the Exit command.
    // A second request while the program waits for its logout ends the wait.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &window, [&window, &loopEnded] {
        if (loopEnded)
            QCoreApplication::exit(0);
        else
            window.endSession();
    });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window, [&window] {
        try {
            window.SaveSettings();
        } catch (const std::exception &) {
            // Said again, in the log, by the Exit command that follows.
        }
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &window, [&window, &loopEnded] {
        if (!window.isTerminating())
            window.endSession();
        loopEnded = true;
    });
    instance.setHiddenInTray([&window] { return window.InTray(); });
    instance.setStatusSnapshot([&window] { return StatusReadout::of(window); });
    QObject::connect(&instance, &SingleInstance::activationRequested, &window,
                     &TMainForm::comeForward);
    QObject::connect(&instance, &SingleInstance::showRequested, &window,
                     &TMainForm::showWindowOnRequest);

    window.showAtStart(switches.startHidden());
    // Not needed for the first frame: the windows' icon, for task bars and window switchers,
    // painted at six sizes, and the files an earlier update may have left behind. What the start
    // used and freed goes back to the system after that.
    AfterFirstFrame::run(&window, [programIcon, &upgrader, settingsPath = settingsLocation.path] {
        QApplication::setWindowIcon(programIcon);
        upgrader.removeLeftovers();
        IniFile(settingsPath).removeLeftovers();
        FreedMemory::returnToSystemInBackground();
    });
    const int status = app.exec();
    loopEnded = true;
    // A copy started from now on runs by itself; nothing here starts anything more.
    instance.release();
    window.stopActivity();
    window.hideAll();
    // An exit while logged in has just sent the logout, and a login may have just asked the
    // keyring to save its password: the loop runs on until both are done.
    int outstanding = 0;
    const auto oneDone = [&outstanding] {
        if (--outstanding == 0)
            QCoreApplication::exit(0);
    };
    outstanding += window.CommunicatorForm().letLastRequestGoOut(oneDone) ? 1 : 0;
    outstanding += credentials.whenSettled(oneDone) ? 1 : 0;
    if (outstanding > 0) {
        // A keyring that never answers does not keep the program alive.
        QTimer::singleShot(KeyringExitWaitMs, [] { QCoreApplication::exit(0); });
        app.exec();
    }
    return status;
}
