#pragma once

#include "BrowserRecorder.h"
#include "LoopbackHttpServer.h"
#include "UpdateDialogsRecorder.h"
#include "UpdateTests.h"
#include "service/NetworkHttpTransport.h"
#include "update/AutoUpgrader.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// What the tests of the update checker share: the texts of its boxes, the update information
// file, and the checker with real parts.

inline const QString ProgramName = QStringLiteral("vantiro-viewer");
inline const QByteArray InfoPath = "/desktop/updater.info";
inline const QString Current = QStringLiteral("0.1.05020101");
inline const QString Newer = QStringLiteral("0.1.05020101.1");

inline const QString WizardCaption = QStringLiteral("Application update wizard");
inline const QString AskNoNotes =
    WizardCaption + QStringLiteral(" | A newer version of [b]Vantiro Viewer[] was "
                                   "released.\n\nDo you want to update your version with "
                                   "the latest one?");
inline const QString NoUpdate =
    WizardCaption + QStringLiteral(" | Newer version not found. You actually "
                                   "are\nusing most recent version of this "
                                   "program.");
inline const QString MissingInfo = WizardCaption + QStringLiteral(" | File which contains upgrade "
                                                                  "information was not found on "
                                                                  "developer's site.");
inline const QString ConnectionLost =
    WizardCaption + QStringLiteral(" | Connection with remote server "
                                   "lost.\n\nPlease restore connection "
                                   "and try to\nupgrade this software "
                                   "again later.");
inline const QString HostUnreachable =
    QStringLiteral("Vantiro Viewer | Software update failed. Error Id: "
                   "1x001. Please try again later.");
inline const QString AlreadyRunning =
    WizardCaption +
    QStringLiteral(" | A check for a newer version of Vantiro Viewer is already running.");
inline const QString Abort =
    QStringLiteral("Vantiro Viewer | The update is not completed.\nWould you "
                   "like to abort upgrading?");

// The question whether to skip a listed file that could not be fetched.
QString skipQuestion(const QString &name, int status);
// The box of an update that failed for reason.
QString failed(const QString &reason);
LoopbackHttpServer::Script okResponse(const QByteArray &body);
// A body that ends before its declared length: the connection broke.
LoopbackHttpServer::Script brokenResponse(const QByteArray &body);
QByteArray infoFile(const QString &version, const QStringList &addresses,
                    const QString &message = {}, const QString &method = {});
// The downloaded files waiting in folder ("*.uTMP").
QStringList tempFiles(const QString &folder);
int modeOf(const QString &path);
int visibleWizards();

// The checker with real parts: the real transport against a loopback server, a program
// folder holding the stand-in program, a temporary folder for the hand-over, and recorders
// for the boxes and the browser.
struct UpgraderFixture {
    explicit UpgraderFixture(const QByteArray &publicKey, const QString &programFolder = {},
                             bool selfReplacement = true);

    QString program() const { return QDir(folder).filePath(ProgramName); }
    QString path(const QString &name) const { return QDir(folder).filePath(name); }
    QString address(const QString &name) const {
        return server.url("/desktop/v01/" + name.toUtf8()).toString();
    }
    void publishInfo(const QByteArray &body) { server.script(InfoPath, okResponse(body)); }
    void publish(const QString &name, const QByteArray &content, const QByteArray &signature) {
        server.script("/desktop/v01/" + name.toUtf8(), okResponse(content));
        if (!signature.isNull())
            server.script("/desktop/v01/" + name.toUtf8() + ".minisig", okResponse(signature));
    }
    QStringList requestLines() const {
        QStringList lines;
        for (const QByteArray &request : server.requests)
            lines << QString::fromLatin1(request.left(request.indexOf("\r\n")));
        return lines;
    }
    void checkAutomatically() {
        upgrader->setAutoCheck(true);
        upgrader->autoCheckTimerTimeout();
    }
    QString events() const {
        return QString::fromUtf8(fileBytes(path(QStringLiteral("events.txt"))));
    }

    LoopbackHttpServer server;
    NetworkHttpTransport transport;
    UpdateDialogsRecorder dialogs;
    BrowserRecorder browser;
    QTemporaryDir programDir;
    QTemporaryDir tempDir;
    QString folder;
    QByteArray programBytes;
    bool online = true;
    std::unique_ptr<AutoUpgrader> upgrader;
};
