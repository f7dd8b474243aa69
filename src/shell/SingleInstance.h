#pragma once

#include "core/ProductName.h"
#include "shell/InstanceLock.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

// Keeps a second copy of the program from running. The first copy holds a lock file in the
// user's private runtime folder and listens on a local socket beside it (user access only); a
// later copy finds the lock taken, asks the first to come forward (or, started with "--show",
// to show its window, with the desktop's activation token) and ends. Both names are
// formed from the base name (the application title) and the user's name. The lock of a copy
// that is gone is let go by the system, so its file is simply taken over.
//
// A request is the first line a connection sends, at most 512 bytes with its line break:
// "activate" (come forward), "show" (show the window) or "show " and the activation token (1 to
// 400 printable ASCII characters without blanks; a show whose token is anything else comes
// without it), or "status" (what the copy is doing, for "--status"; nothing is done). The
// running copy ends the connection once it has that line, or 512 bytes without a line break,
// and acts on nothing else: no other line, no line that is longer, cut off or never ended,
// nothing after the first line. Before it ends the connection it answers a request with one
// line: "in-tray" or "shown" (where its window is now), or for "status" its status as one JSON
// object, which a later copy reads up to MaxStatusBytes.
//
// The runtime folder is $XDG_RUNTIME_DIR when it is a folder of this user's that nobody else
// may write to; else the folder "vantiro-runtime" in the user's cache
// folder ($XDG_CACHE_HOME or ~/.cache), made with mode 0700 and checked the same way. Never a
// name in a shared folder, which another user could take first.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(const QString &baseName = productName(), QObject *parent = nullptr);
    // With the lock and socket in folder instead of the private runtime folder.
    SingleInstance(const QString &baseName, const QString &folder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // What a later copy asks of the first.
    struct Request {
        bool showWindow = false; // show the window, also from the tray
        QString activationToken; // lets a Wayland compositor raise it; may be empty
    };

    // True for the first copy (which now holds the lock and listens); false for a later copy,
    // after it has sent the request to the first copy, and for a copy that cannot tell
    // (failure() says why).
    bool tryToRun(const Request &request);
    bool tryToRun();
    // Why this copy cannot run, when it is not because another copy runs; "" otherwise.
    const QString &failure() const { return m_failure; }
    // After tryToRun: the running copy answered that its window stays hidden in the tray, so
    // nothing shows on screen; this copy says so (inTrayNotice) where it was started.
    bool runningCopyStaysInTray() const { return m_runningCopyStaysInTray; }
    static QString inTrayNotice();

    // The most bytes of a status answer a later copy reads, its line break included.
    static constexpr qint64 MaxStatusBytes = 16384;
    // What a later copy learns from askForStatus().
    struct StatusAnswer {
        enum class Outcome {
            Answered,      // status holds the running copy's answer
            NoRunningCopy, // no copy of this user's listens
            NoAnswer,      // a copy listens, but gave no status (hung, or of an older version)
        };
        Outcome outcome = Outcome::NoRunningCopy;
        QJsonObject status;
    };
    // Asks the running copy for its status, without taking the lock: this copy neither runs
    // nor keeps a later one from running.
    StatusAnswer askForStatus() const;
    // What "--status" says on stderr when askForStatus() has no answer.
    static QString noRunningCopyText();
    static QString noStatusAnswerText();
    // The first copy: asked after a later copy's request has been handled, whether the window
    // is (still) hidden in the tray. Without it the answer is that it is not.
    void setHiddenInTray(std::function<bool()> hiddenInTray) {
        m_hiddenInTray = std::move(hiddenInTray);
    }
    // The first copy: its status, asked whenever a later copy wants it. Without it the answer
    // is an empty object.
    void setStatusSnapshot(std::function<QJsonObject()> snapshot) {
        m_statusSnapshot = std::move(snapshot);
    }

    // The private runtime folder as described above, made when needed; "" with *error set
    // when there is none.
    static QString privateRuntimeFolder(QString *error);
    // Whether path is a folder (not a link) of this user's that no one else may write to;
    // otherwise *why says what is wrong with it.
    static bool isPrivateFolder(const QString &path, QString *why);
    // The program is ending: stops listening and lets go of the lock, so that a copy started
    // from now on runs by itself instead of asking this one to come forward.
    void release();

    QString lockFilePath() const { return m_lockPath; }
    QString serverName() const { return m_serverName; }

    // Base name and user name reduced to letters, digits, '-' and '_'.
    static QString instanceName(const QString &baseName, const QString &userName);

Q_SIGNALS:
    // A later copy asked this one to come forward.
    void activationRequested();
    // A later copy started with "--show" asked this one to show its window.
    void showRequested(const QString &activationToken);

private:
    bool signalRunningCopy(const Request &request);
    void readAnswer(QLocalSocket &socket);
    void startServer();
    void readRequest(QLocalSocket *socket);
    // Acts on a request line (without its break); false when the line is none of ours.
    bool actOn(const QByteArray &request);
    // The answer line to a request that has been handled.
    QByteArray answerTo(const QByteArray &request) const;

    QString m_folderError;
    QString m_lockPath;
    QString m_serverName;
    QString m_failure;
    bool m_runningCopyStaysInTray = false;
    std::function<bool()> m_hiddenInTray;
    std::function<QJsonObject()> m_statusSnapshot;
    InstanceLock m_lock;
    std::unique_ptr<QLocalServer> m_server;
};
