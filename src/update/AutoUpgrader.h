#pragma once

#include "update/HandOverLauncher.h"
#include "update/MinisignVerifier.h"
#include "update/UpdateDialogs.h"
#include "update/UpdateFolder.h"
#include "update/UpdateFolderLock.h"
#include "update/UpdateWizard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

class Browser;
class HttpTransport;

// The update checker. It fetches the service's update information file, and when that offers
// a newer version it asks, downloads every listed file beside the program as "<name>.uTMP"
// together with its minisign signature (address + ".minisig"), verifies each file against the
// publisher's key and the version on offer (MinisignVerifier), and after the user's OK starts the
// hand-over helper and asks the program to end. A download phase that ends without completion, for
// whatever reason, leaves no "*.uTMP" file behind. Where the program may not replace itself (a
// build for a distribution package, or a program folder that is not writable) it never downloads:
// the update command says that updates come through the package manager. Every transfer is bounded
// in size and time: the information file and the signatures by small limits, each listed file by
// FileLimit and FileTimeout. Listed files are fetched only from the service that published the
// information file (ServiceOrigin).
//
// The main window sets InfoFileURL, ShowMessages (StartUpMessages) and AutoCheckDelay (15000)
// at start-up, calls setAutoCheck(true) once after the first login, and for its update
// command sets ShowMessages to ManualMessages and calls CheckUpdate. It ends the program,
// without logout and without writing the settings, when handOverStarted is emitted.
class AutoUpgrader : public QObject {
    Q_OBJECT

public:
    // The message kinds the checker shows itself; ShowMessages holds 1 << kind for each.
    enum MessageKind {
        mAskUpgrade = 0,
        mConnLost = 1,
        mHostUnreachable = 2,
        mLostFile = 3,
        mNoInfoFile = 4,
        mNoUpdateAvailable = 5,
        mPasswordRequest = 6,
    };
    static constexpr quint8 messageBit(MessageKind kind) { return quint8(1u << kind); }
    // From start-up: an offer, and a lost file.
    static constexpr quint8 StartUpMessages = (1u << mAskUpgrade) | (1u << mLostFile);
    // From the first check the user starts: also the failures and "no update available".
    static constexpr quint8 ManualMessages =
        StartUpMessages | (1u << mConnLost) | (1u << mNoInfoFile) | (1u << mNoUpdateAvailable);

    // Reports whether the machine counts as online by calling back, now or later.
    using OnlineProbe = std::function<void(std::function<void(bool online)> answer)>;

    struct Parts {
        HttpTransport &transport; // the checker's own; nobody else uses it
        UpdateDialogs &dialogs;
        Browser &browser;
        QString programPath;     // the program file's full path; its folder receives the files
        QByteArray publicKey;    // base64 line of the publisher's minisign public key
        QString tempFolder;      // where the hand-over helper's private folder is made
        OnlineProbe onlineProbe; // empty: the real one (systemOnlineProbe)
        qint64 starterPid = QCoreApplication::applicationPid(); // the helper waits for its end
        bool selfReplacement = true; // false in a build for a distribution package
    };

    explicit AutoUpgrader(Parts parts, QObject *parent = nullptr);
    ~AutoUpgrader() override;

    // The most bytes of one listed file, and of the information file and of a signature.
    qint64 FileLimit = 256 * 1024 * 1024;
    qint64 SmallFileLimit = 1024 * 1024;
    // The longest time, in milliseconds, one listed file, and the information file or a
    // signature, may take from its request to its last byte; then the transfer counts as lost.
    int FileTimeout = 30 * 60 * 1000;
    int SmallFileTimeout = 60 * 1000;

    QString InfoFileURL;
    QString VersionNumber = QStringLiteral("0.1.05020101");
    QString RestartParams = QStringLiteral("/afterupgrade");
    int AutoCheckDelay = 10000;
    // An automatic check whose information file cannot be fetched (no connection, no answer in
    // time) says nothing and tries again: after 30 s, twice as long each time for three tries,
    // then once an hour, and gives up for the run after a day of tries.
    static constexpr int FirstAutomaticRetryMs = 30000;
    static constexpr int HourlyRetryMs = 3600000;
    static constexpr int AutomaticTriesPerRun = 3 + 24;
    quint8 ShowMessages = StartUpMessages;

    bool AutoCheck() const { return m_autoCheck; }
    // true arms automatic checking: AutoCheckDelay later, and every AutoCheckDelay after that
    // until the machine counts as online, a check starts. false disarms it.
    void setAutoCheck(bool on);
    // The program ends: automatic checking is disarmed and a check under way is abandoned
    // (its transfer stopped, its wizard closed, its temporary files removed).
    void stop();

    // Removes what an earlier update may have left: the hand-over helper's private folders in
    // the temporary folder, and, where the program may replace itself, the downloads and
    // backups beside it that a kill left ("*.uTMP", "*.uBAK"). Once at start-up, after the
    // first frame; nothing beside the program while a check of this or of another copy runs,
    // or a hand-over (UpdateFolderLock).
    void removeLeftovers() const;

    // Starts a check. While a check of the checker is under way (from its request for the
    // information file until its wizard is closed) it starts nothing and says so in a box.
    void CheckUpdate();

    // The host of an address could not be reached: a box that leaves the program usable.
    // After an automatic check, a new check follows AutoCheckDelay after it is dismissed.
    void AutoUpgraderHostUnreachable(const QString &URL, const QString &Hostname);

    // Handler of the automatic-check timer: asks whether the machine is online and if so
    // stops the timer and starts an automatic check.
    void autoCheckTimerTimeout();

    bool isBusy() const { return m_phase != Phase::Idle; }
    bool isAutomatic() const { return m_automatic; }
    const QTimer &autoCheckTimer() const { return m_autoTimer; }
    // The wizard while a download phase runs or waits for its OK; null otherwise.
    UpdateWizard *wizard() const { return m_wizard; }

    // The real online rule (NetworkOnlineProbe), answered at once.
    static OnlineProbe systemOnlineProbe();

Q_SIGNALS:
    // The hand-over helper runs and waits for the program to end: end now, without a logout
    // request and without writing the settings file (close the main window first).
    void handOverStarted();

private:
    enum class Phase { Idle, Info, Asking, File, Signature, Completed };

    struct Download {
        QString address;
        QString name;     // its name part, the name it will have in the program's folder
        QString tempFile; // "<folder>/<name>.uTMP"
        QByteArray signature;
        bool skipped = false;
    };

    // The information file must come from the server itself, never from a cache on the way;
    // the listed files may.
    enum class Caching { Ordinary, NoCache };

    bool shows(MessageKind kind) const { return ShowMessages & messageBit(kind); }
    bool mayReplaceItself() const { return m_selfReplacement && m_folder.isWritable(); }
    void startRequest(const QString &url, qint64 bodyLimit, int timeoutMs,
                      Caching caching = Caching::Ordinary);
    void endCheck();

    void onDone(const QByteArray &body);
    void onProgress(qint64 dataSize, qint64 bytesRead);
    void onAnyError();
    void onHTTPError(int errorCode);
    // Ends the information phase or abandons the download; false when neither was running.
    bool stopTransferPhase();
    // An automatic check's information file could not be fetched: no box, a later try.
    bool retryAutomaticCheck();
    void onHostUnreachable();
    void onConnectionLost();
    // A transfer took longer than its time: it ends as a lost one, with a box that says so.
    void onTransferTimeout();

    void infoArrived(const QByteArray &body);
    // The first address that is no "http:" or "https:" address of the service that published
    // the information file (ServiceOrigin), if any.
    std::optional<QString> addressOutsideTheService(const QStringList &addresses) const;
    void startDownloads(const QStringList &addresses);
    void startNextFile();
    void fileArrived(const QByteArray &body);
    void verifyAndComplete();
    void cancelRequested();
    void handOver();

    // Stops the transfer, closes the wizard, deletes every "*.uTMP" file; nothing is handed
    // over.
    void abandonDownload();
    // abandonDownload, then the update-failed box with the reason.
    void fail(const QString &reason);
    void closeWizard();

    HttpTransport &m_transport;
    UpdateDialogs &m_dialogs;
    Browser &m_browser;
    QString m_programPath;
    UpdateFolder m_folder;
    MinisignVerifier m_verifier;
    HandOverLauncher m_launcher;
    OnlineProbe m_onlineProbe;
    bool m_selfReplacement;

    bool m_autoCheck = false;
    QTimer m_autoTimer;
    bool m_probing = false;

    Phase m_phase = Phase::Idle;
    bool m_automatic = false;
    QChar m_method;
    QString m_offeredVersion; // "#version" of the information file; every file is signed for it
    QList<Download> m_downloads;
    qsizetype m_index = 0;
    QElapsedTimer m_fileClock;
    QTimer m_transferTimer;    // the running transfer's time
    QByteArray m_setupContent; // method 1: the verified setup program
    QPointer<UpdateWizard> m_wizard;
    // Held from the first download until the hand-over, or until the download phase ends.
    std::unique_ptr<UpdateFolderLock> m_folderLock;

    quint64 m_request = 0;       // changes with every request started
    bool m_errorPending = false; // OnAnyError came, no specific event (yet)
    // Automatic checks in a row whose information file could not be fetched.
    int m_automaticFailures = 0;
    // Ticks of the automatic check in a row that found the system offline.
    int m_offlineTicks = 0;
};
