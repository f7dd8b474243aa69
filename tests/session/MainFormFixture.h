#pragma once

#include "BrowserRecorder.h"
#include "DialogsRecorder.h"
#include "MemoryCredentialStore.h"
#include "RecordingTransport.h"
#include "UpdateDialogsRecorder.h"
#include "session/TMainForm.h"
#include "update/AutoUpgrader.h"

#include <QTemporaryDir>
#include <memory>

// A main window over recording parts and a settings file in a fresh temporary folder.
class MainFormFixture {
public:
    MainFormFixture();

    QString iniPath() const { return folder.filePath(QStringLiteral("vantiro.ini")); }
    // The user's autostart folder as the window sees it.
    QString autostartFolder() const { return folder.filePath(QStringLiteral("autostart")); }
    // The settings file's text, empty when it does not exist.
    QByteArray iniText() const;
    // Writes through the settings component, as the program itself would.
    IniSettings settings() const;

    TMainForm &create(bool startHidden = false);
    TMainForm &form() { return *window; }

    template <typename T> T *control(const char *name) const {
        return window->findChild<T *>(QString::fromLatin1(name));
    }
    QString statusPanel(int panel) const;
    // The body of the request started last, or an empty array.
    QByteArray lastBody() const;

    // Hands a completed response to the program as the transport does: an error raised while
    // it is handled becomes a failed request.
    void respond(const QByteArray &body, const QByteArray &contentType = "text/xml");
    // A response document with the given header fields (a null array leaves a field out).
    static QByteArray response(const QByteArray &action, const QByteArray &eid,
                               const QByteArray &sessionId, const QByteArray &sites = "0",
                               const QByteArray &msg = {}, const QByteArray &body = {});
    // Logs in: the login request and its successful response.
    void logIn(const QByteArray &sessionId = "S1");

    QTemporaryDir folder;
    // Whether the window sees a tray host (the offscreen platform has none).
    bool trayHost = false;
    // The notification server's client the window is built with; none unless a test sets one.
    DesktopNotifications *notifications = nullptr;
    DialogsRecorder dialogs;
    BrowserRecorder browser;
    MemoryCredentialStore credentials;
    RecordingTransport http;
    // The transport the window is built with; the recording one unless a test sets another.
    HttpTransport *transport = &http;
    RecordingTransport updateHttp;
    UpdateDialogsRecorder updateDialogs;
    std::unique_ptr<AutoUpgrader> upgrader;
    // What the window learns of the network and of sleep from; none unless a test sets them.
    NetworkStatus *networkStatus = nullptr;
    SleepWatcher *sleepWatcher = nullptr;
    // Where the settings went, as the start tells the window; none unless a test sets it.
    QString settingsNotice;
    std::unique_ptr<TMainForm> window;
};
