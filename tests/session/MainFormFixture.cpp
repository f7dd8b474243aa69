/*
 * Builds a main window over recording parts and plays the service's side for it. All files live in
 * one temporary folder, which outlasts the window, so a second create acts like a restart with the
 * same settings. A test calls create first, since the controls and the login work on that window;
 * answers go in through the recording transport's events.
 */
#include "MainFormFixture.h"

#include "ServiceResponse.h"
#include "SessionSteps.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>

MainFormFixture::MainFormFixture() = default;

QByteArray MainFormFixture::iniText() const {
    QFile file(iniPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

IniSettings MainFormFixture::settings() const {
    IniSettings settings;
    settings.setIniFile(iniPath());
    return settings;
}

TMainForm &MainFormFixture::create(bool startHidden) {
    // The old window goes first because it was given a plain pointer to the upgrader that is
    // replaced next.
    window.reset();
    upgrader = std::make_unique<AutoUpgrader>(AutoUpgrader::Parts{
        updateHttp, updateDialogs, browser, folder.filePath(QStringLiteral("vantiro-viewer")),
        QByteArray(), folder.path(), [](std::function<void(bool)> answer) { answer(true); }});
    // The transport is dereferenced here, so a test that swaps it must do so before create;
    // trayHost is read anew at each call of the lambda.
    TMainForm::Parts parts{dialogs,       browser,           credentials,
                           *transport,    iniPath(),         QIcon(),
                           startHidden,   upgrader.get(),    [this] { return trayHost; },
                           networkStatus, sleepWatcher,      notifications,
                           nullptr,       autostartFolder(), settingsNotice};
    window = std::make_unique<TMainForm>(parts);
    return *window;
}

QString MainFormFixture::statusPanel(int panel) const {
    // Panel 2 is the label named "StatusPanel2"; a number without a label would dereference null.
    return control<QLabel>(QStringLiteral("StatusPanel%1").arg(panel).toLatin1().constData())
        ->text();
}

QByteArray MainFormFixture::lastBody() const {
    return http.requests.isEmpty() ? QByteArray() : http.requests.last().postData;
}

void MainFormFixture::respond(const QByteArray &body, const QByteArray &contentType) {
    deliverResponse(http, body, contentType);
}

QByteArray MainFormFixture::response(const QByteArray &action, const QByteArray &eid,
                                     const QByteArray &sessionId, const QByteArray &sites,
                                     const QByteArray &msg, const QByteArray &body) {
    return serviceResponse(action, eid, sessionId, sites, msg, body);
}

// The fields are filled before Login, whose request the successful answer (eid "0") then
// completes.
void MainFormFixture::logIn(const QByteArray &sessionId) {
    control<QLineEdit>("TxtUsername")->setText(QStringLiteral("demo"));
    control<QLineEdit>("TxtPassword")->setText(QStringLiteral("pw"));
    window->Login();
    respond(response("login", "0", sessionId));
}
