/*
 * Looks for a newer version, downloads its files with their signatures, verifies them and hands
 * them to a helper that restarts the program. m_phase drives it: Info, then Asking if the user is
 * to be asked, then File and Signature in turn for each download, then Completed until the
 * wizard's OK, and Idle at each end. One transport serves all requests, so its events are read by
 * the current phase, and m_request tells a late error from one of the running request. Dialogs may
 * let events through while they are open, so the phase is looked at again after a question. A
 * timer starts automatic checks, which stay quiet about an unreachable service and try again
 * later.
 */
#include "update/AutoUpgrader.h"

#include "core/Browser.h"
#include "core/HttpTransport.h"
#include "core/ProductName.h"
#include "core/ServiceOrigin.h"
#include "core/WebAddress.h"
#include "update/NetworkOnlineProbe.h"
#include "update/UpdateInfoFile.h"
#include "update/UpdateLog.h"
#include "update/UpdateVersion.h"
#include "update/UpdateWizard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QUrl>

namespace {

const QString ProgramCaption = productName();
const QByteArray Agent = productName().toLatin1() + " update check";
const QString SignatureSuffix = QStringLiteral(".minisig");

QString wizardCaption() {
    return QCoreApplication::translate("AutoUpgrader", "Application update wizard");
}

QStringList okButton() {
    return {QCoreApplication::translate("AutoUpgrader", "OK")};
}

QStringList yesNo() {
    return {QCoreApplication::translate("AutoUpgrader", "&Yes"),
            QCoreApplication::translate("AutoUpgrader", "&No")};
}

UpdateBox noUpdateBox() {
    return {wizardCaption(), UpdateBox::Icon::Information,
            QCoreApplication::translate(
                "AutoUpgrader", "Newer version not found. You actually are\nusing most recent "
                                "version of this program."),
            okButton()};
}

UpdateBox missingInfoBox() {
    return {wizardCaption(), UpdateBox::Icon::Error,
            QCoreApplication::translate(
                "AutoUpgrader",
                "File which contains upgrade information was not found on developer's site."),
            okButton()};
}

UpdateBox connectionLostBox() {
    return {wizardCaption(), UpdateBox::Icon::Error,
            QCoreApplication::translate(
                "AutoUpgrader", "Connection with remote server lost.\n\nPlease restore connection "
                                "and try to\nupgrade this software again later."),
            okButton()};
}

// The message comes from the update information. The two-argument arg() fills %1 and %2 in one
// pass, so a "%1" inside the message is left as text and not replaced by the product name.
UpdateBox askBox(const QString &message) {
    const QString notes =
        message.isEmpty() ? QString() : u'\n' + message + QStringLiteral("[DEF]") + u'\n';
    return {wizardCaption(),
            UpdateBox::Icon::Update,
            QCoreApplication::translate(
                "AutoUpgrader",
                "A newer version of [b]%1[] was released.\n%2\nDo you want to update "
                "your version with the latest one?")
                .arg(productName(), notes),
            {QCoreApplication::translate("AutoUpgrader", "&Yes"),
             QCoreApplication::translate("AutoUpgrader", "&Later")}};
}

UpdateBox skipBox(const QString &fileName, int status) {
    return {QCoreApplication::translate("AutoUpgrader", "Error #%1").arg(status),
            UpdateBox::Icon::Error,
            QCoreApplication::translate(
                "AutoUpgrader", "File %1 not found or inaccessible.\n\nTry to skip this file and "
                                "continue upgrade?")
                .arg(fileName),
            yesNo()};
}

UpdateBox abortBox() {
    return {ProgramCaption, UpdateBox::Icon::Question,
            QCoreApplication::translate(
                "AutoUpgrader", "The update is not completed.\nWould you like to abort upgrading?"),
            yesNo()};
}

UpdateBox hostUnreachableBox() {
    return {ProgramCaption, UpdateBox::Icon::Warning,
            QCoreApplication::translate(
                "AutoUpgrader", "Software update failed. Error Id: 1x001. Please try again later."),
            okButton()};
}

UpdateBox failedBox(const QString &reason) {
    return {wizardCaption(), UpdateBox::Icon::Error,
            QCoreApplication::translate(
                "AutoUpgrader", "The update of %1 failed: %2.\n\nNothing was installed; this "
                                "version keeps running.")
                .arg(productName(), reason),
            okButton()};
}

// Writes all of data. QFile reports a write cut short (a full disk, a file size limit) as a
// shorter count without a reason; the reason comes with the next write, which then fails.
bool writeWhole(QFile &file, const QByteArray &data) {
    qint64 written = 0;
    while (written < data.size()) {
        const qint64 now = file.write(data.constData() + written, data.size() - written);
        if (now <= 0)
            return false;
        written += now;
    }
    return true;
}

UpdateBox alreadyRunningBox() {
    return {wizardCaption(), UpdateBox::Icon::Information,
            QCoreApplication::translate("AutoUpgrader",
                                        "A check for a newer version of %1 is already running.")
                .arg(productName()),
            okButton()};
}

UpdateBox timedOutBox(const QString &fileName) {
    return {wizardCaption(), UpdateBox::Icon::Error,
            QCoreApplication::translate("AutoUpgrader",
                                        "The server did not send %1 in time.\n\nPlease try to "
                                        "upgrade this software again later.")
                .arg(fileName),
            okButton()};
}

UpdateBox packageManagerBox() {
    return {wizardCaption(), UpdateBox::Icon::Information,
            QCoreApplication::translate(
                "AutoUpgrader", "%1 is installed for all users of this computer, in a folder it "
                                "cannot change itself.\n\nUpdates of it come through the system's "
                                "package manager.")
                .arg(productName()),
            okButton()};
}

} // namespace

AutoUpgrader::AutoUpgrader(Parts parts, QObject *parent)
    : QObject(parent)
    , m_transport(parts.transport)
    , m_dialogs(parts.dialogs)
    , m_browser(parts.browser)
    , m_programPath(parts.programPath)
    , m_folder(parts.programPath)
    , m_verifier(parts.publicKey)
    , m_launcher(parts.tempFolder, parts.starterPid)
    , m_onlineProbe(parts.onlineProbe ? std::move(parts.onlineProbe) : systemOnlineProbe())
    , m_selfReplacement(parts.selfReplacement) {
    m_autoTimer.setSingleShot(false);
    m_autoTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_autoTimer, &QTimer::timeout, this, &AutoUpgrader::autoCheckTimerTimeout);
    m_transferTimer.setSingleShot(true);
    connect(&m_transferTimer, &QTimer::timeout, this, &AutoUpgrader::onTransferTimeout);

    // These callbacks hold a bare this, which is why the destructor empties the events before the
    // object goes.
    m_transport.events.OnDone = [this](const QByteArray &, qint64, const QByteArray &stream) {
        onDone(stream);
    };
    m_transport.events.OnProgress = [this](const QByteArray &, qint64 dataSize, qint64 bytesRead) {
        onProgress(dataSize, bytesRead);
    };
    m_transport.events.OnAnyError = [this] { onAnyError(); };
    m_transport.events.OnHTTPError = [this](int errorCode, const QByteArray &) {
        onHTTPError(errorCode);
    };
    m_transport.events.OnHostUnreachable = [this] { onHostUnreachable(); };
}

AutoUpgrader::~AutoUpgrader() {
    m_transport.AbortRequest();
    m_transport.events = {};
    // Only these phases have downloads of an unfinished update in the folder. After a successful
    // handOver() the phase is Idle, so files left there for the helper survive the end of the
    // program.
    if (m_phase == Phase::File || m_phase == Phase::Signature || m_phase == Phase::Completed)
        m_folder.removeTempFiles();
    delete m_wizard.data();
}

AutoUpgrader::OnlineProbe AutoUpgrader::systemOnlineProbe() {
    return [](const std::function<void(bool)> &answer) { answer(NetworkOnlineProbe::isOnline()); };
}

void AutoUpgrader::setAutoCheck(bool on) {
    m_autoCheck = on;
    if (on)
        m_autoTimer.start(AutoCheckDelay);
    else
        m_autoTimer.stop();
}

void AutoUpgrader::stop() {
    setAutoCheck(false);
    if (isBusy())
        abandonDownload();
}

// The timer repeats, so an offline answer needs no restart: returning is enough to be asked again
// at the next tick. m_probing keeps a second probe from starting while an earlier one has not
// answered.
void AutoUpgrader::autoCheckTimerTimeout() {
    if (!m_autoCheck || m_probing)
        return;
    m_probing = true;
    // The probe may answer later, when this object is gone; the guarded pointer turns such an
    // answer into nothing.
    const QPointer<AutoUpgrader> self(this);
    m_onlineProbe([self](bool online) {
        if (!self)
            return;
        self->m_probing = false;
        // Automatic checks may have been switched off, or the timer stopped, while the probe was
        // out; its answer no longer counts then.
        if (!self->m_autoCheck || !self->m_autoTimer.isActive())
            return;
        // Whether the system says it is online is a hint: a system that never says so again
        // is checked all the same once the first retry would be due.
        if (!online &&
            ++self->m_offlineTicks * self->m_autoTimer.interval() < FirstAutomaticRetryMs)
            return; // the timer fires again
        // Reached when online, or when the offline ticks add up to the first retry's delay. If
        // that delay were five intervals, four offline answers would return above and the fifth
        // would go on to the check. After a failed try the interval itself is at least that long
        // for the first three retries, so a single tick is enough.
        self->m_offlineTicks = 0;
        self->m_autoTimer.stop();
        // A system-wide install takes its updates from the package manager; a check that the
        // user started and that still runs stands for this one.
        if (!self->mayReplaceItself() || self->isBusy())
            return;
        self->CheckUpdate();
        // Set after the call because CheckUpdate() begins by clearing it, treating its caller as
        // the user.
        self->m_automatic = true;
    });
}

// The exclusive lock shows that no other copy is in the middle of an update, whose files would
// otherwise be deleted under it. startDownloads() takes the same lock as shared. The launcher's
// own leftovers are removed first, under neither condition.
void AutoUpgrader::removeLeftovers() const {
    m_launcher.removeOwnLeftovers();
    if (isBusy() || !mayReplaceItself())
        return;
    const UpdateFolderLock lock(m_folder.path(), UpdateFolderLock::Kind::Exclusive);
    if (lock.isHeld())
        m_folder.removeLeftovers();
    else
        qCDebug(lcUpdate) << "another copy is updating" << m_folder.path();
}

void AutoUpgrader::CheckUpdate() {
    // Cleared even when a check is already running: if that one was automatic, the user has now
    // asked for it, so its outcome, "no newer version" included, is told instead of kept quiet.
    m_automatic = false;
    if (isBusy()) {
        m_dialogs.tell(alreadyRunningBox());
        return;
    }
    if (!mayReplaceItself()) {
        m_dialogs.tell(packageManagerBox());
        return;
    }
    m_phase = Phase::Info;
    m_downloads.clear();
    m_setupContent.clear();
    m_method = QChar();
    qCDebug(lcUpdate) << "update check:" << InfoFileURL;
    startRequest(InfoFileURL, SmallFileLimit, SmallFileTimeout, Caching::NoCache);
}

// Coming from onHostUnreachable(), an automatic check still in its Info phase has been dealt with
// quietly, so repeat is true here for one that got as far as downloading. The timer starts again
// only when the user closes the box, and only if automatic checks are still on.
void AutoUpgrader::AutoUpgraderHostUnreachable(const QString &URL, const QString &Hostname) {
    qCDebug(lcUpdate) << "update host unreachable:" << Hostname << URL;
    const bool repeat = m_automatic;
    const QPointer<AutoUpgrader> self(this);
    m_dialogs.tellModeless(hostUnreachableBox(), [self, repeat] {
        if (self && repeat && self->m_autoCheck)
            self->m_autoTimer.start(self->AutoCheckDelay);
    });
}

void AutoUpgrader::startRequest(const QString &url, qint64 bodyLimit, int timeoutMs,
                                Caching caching) {
    // A new number makes a connection-lost decision still queued for the previous request fall
    // flat. The settings persist between requests, so the post data and headers are cleared here;
    // otherwise the no-cache headers of the information file would go out with the downloads too.
    ++m_request;
    m_errorPending = false;
    m_transferTimer.start(timeoutMs);
    m_transport.settings.url = url;
    m_transport.settings.bodyLimit = bodyLimit;
    m_transport.settings.postData.clear();
    m_transport.settings.agent = Agent;
    m_transport.settings.acceptTypes = "*/*";
    m_transport.settings.headers.clear();
    if (caching == Caching::NoCache)
        m_transport.settings.headers = {{"Cache-Control", "no-cache"}, {"Pragma", "no-cache"}};
    m_transport.StartRequest();
}

void AutoUpgrader::endCheck() {
    m_phase = Phase::Idle;
}

// --- transport events

void AutoUpgrader::onDone(const QByteArray &body) {
    m_transferTimer.stop();
    m_errorPending = false;
    switch (m_phase) {
    case Phase::Info:
        infoArrived(body);
        break;
    case Phase::File:
        fileArrived(body);
        break;
    case Phase::Signature:
        // The body is the signature of the file just stored, so m_index moves on only now, once
        // both halves are there. The signature is checked after the last file, in
        // verifyAndComplete().
        m_downloads[m_index].signature = body;
        ++m_index;
        startNextFile();
        break;
    default:
        break;
    }
}

void AutoUpgrader::onProgress(qint64 dataSize, qint64 bytesRead) {
    if (m_phase == Phase::File && m_wizard)
        m_wizard->showProgress(dataSize, bytesRead, m_fileClock.elapsed());
}

void AutoUpgrader::onAnyError() {
    // The transport reports an HTTP error or an unreachable host with a second event right
    // after this one; a lost connection has none. Decide once the events have been handed out.
    m_transferTimer.stop();
    // For a 404 the flag is set here, onHTTPError() clears it at once, and the queued lambda finds
    // nothing to do. For a broken connection no second event clears it, and the lambda reports the
    // loss. The request number covers a new request that started, and failed, in between.
    m_errorPending = true;
    const quint64 request = m_request;
    QTimer::singleShot(0, this, [this, request] {
        if (m_errorPending && request == m_request) {
            m_errorPending = false;
            onConnectionLost();
        }
    });
}

void AutoUpgrader::onHTTPError(int errorCode) {
    m_errorPending = false;
    qCDebug(lcUpdate) << "update request failed with status" << errorCode;
    switch (m_phase) {
    // An error status means the server was reached, so even an automatic check ends here without a
    // retry.
    case Phase::Info:
        endCheck();
        if (shows(mNoInfoFile))
            m_dialogs.tell(missingInfoBox());
        break;
    case Phase::File: {
        // A skipped file gets no signature request: m_index moves past it, and verifyAndComplete()
        // passes it over. If the question is turned off, the file counts as refused and the whole
        // download is abandoned.
        Download &download = m_downloads[m_index];
        if (shows(mLostFile) &&
            m_dialogs.ask(skipBox(QUrl(download.address).fileName(), errorCode))) {
            if (m_phase != Phase::File)
                return; // abandoned meanwhile
            download.skipped = true;
            ++m_index;
            startNextFile();
            return;
        }
        // The phase may have changed while the question was open; a download that was cancelled
        // then has already been cleaned up.
        if (m_phase == Phase::File)
            abandonDownload();
        break;
    }
    case Phase::Signature:
        fail(tr("the signature of \"%1\" could not be fetched (status %2)")
                 .arg(m_downloads.at(m_index).name)
                 .arg(errorCode));
        break;
    default:
        break;
    }
}

// Returns false when no transfer was under way, so the callers show a box only for a failure that
// really ended something.
bool AutoUpgrader::stopTransferPhase() {
    switch (m_phase) {
    case Phase::Info:
        endCheck();
        return true;
    case Phase::File:
    case Phase::Signature:
        abandonDownload();
        return true;
    default:
        return false;
    }
}

// Returns true when the failure was an automatic check's and has been dealt with without a box.
// Just the Info phase qualifies: once files are being fetched the user sees the wizard, and a
// failure is told.
bool AutoUpgrader::retryAutomaticCheck() {
    if (!m_automatic || m_phase != Phase::Info)
        return false;
    endCheck();
    if (!m_autoCheck)
        return true;
    ++m_automaticFailures;
    if (m_automaticFailures >= AutomaticTriesPerRun) {
        qCInfo(lcUpdate) << "no automatic update check for this run: the service was not reached"
                         << m_automaticFailures << "times";
        setAutoCheck(false);
        return true;
    }
    // Doubles at first: failures 1, 2 and 3 wait one, two and four times FirstAutomaticRetryMs,
    // later ones HourlyRetryMs, until AutomaticTriesPerRun ends the tries. infoArrived() sets the
    // count back to 0.
    const int delay = m_automaticFailures <= 3 ? FirstAutomaticRetryMs << (m_automaticFailures - 1)
                                               : HourlyRetryMs;
    qCDebug(lcUpdate) << "automatic update check tries again in" << delay << "ms";
    m_autoTimer.start(delay);
    return true;
}

void AutoUpgrader::onHostUnreachable() {
    m_errorPending = false;
    if (retryAutomaticCheck())
        return;
    const QUrl url(m_transport.settings.url);
    if (stopTransferPhase())
        AutoUpgraderHostUnreachable(url.toString(), url.host());
}

void AutoUpgrader::onTransferTimeout() {
    const QString name = QUrl(m_transport.settings.url).fileName();
    qCWarning(lcUpdate) << "update transfer of" << name << "took longer than"
                        << m_transferTimer.interval() << "ms";
    // The same transfer may have an error queued by onAnyError(). Moving the number on and
    // clearing the flag keeps it from being reported a second time as a lost connection.
    ++m_request;
    m_errorPending = false;
    m_transport.AbortRequest();
    if (retryAutomaticCheck())
        return;
    if (stopTransferPhase() && shows(mConnLost))
        m_dialogs.tell(timedOutBox(name));
}

void AutoUpgrader::onConnectionLost() {
    qCDebug(lcUpdate) << "update transfer broke off";
    if (retryAutomaticCheck())
        return;
    if (stopTransferPhase() && shows(mConnLost))
        m_dialogs.tell(connectionLostBox());
}

// --- the check

void AutoUpgrader::infoArrived(const QByteArray &body) {
    // An information file that arrives proves the service reachable, so a later failure starts
    // again at the shortest delay.
    m_automaticFailures = 0;
    const UpdateInfoFile info = UpdateInfoFile::parse(body);
    const QStringList addresses = info.addresses();
    // A newer version without addresses gives nothing to fetch or open, so it is treated like no
    // newer version.
    if (!UpdateVersion::isNewer(info.version(), VersionNumber) || addresses.isEmpty()) {
        qCDebug(lcUpdate) << "no newer version than" << VersionNumber
                          << "offered:" << info.version();
        endCheck();
        if (!m_automatic && shows(mNoUpdateAvailable))
            m_dialogs.tell(noUpdateBox());
        return;
    }

    // The method decides what happens to the addresses: "2" opens the first one in the browser,
    // "1" runs the first file as a setup program, and with other values the downloaded files stay
    // in the folder for the helper.
    m_method = info.method();
    m_offeredVersion = info.version();
    // Files to fetch come from the service itself; a page for the browser is the web
    // address rule's (below).
    const std::optional<QString> foreign =
        m_method == u'2' ? std::nullopt : addressOutsideTheService(addresses);
    if (foreign) {
        qCWarning(lcUpdate) << "update file outside the service refused:" << *foreign;
        endCheck();
        m_dialogs.tell(failedBox(
            tr("the update information lists a file outside the service: \"%1\"").arg(*foreign)));
        return;
    }
    qCDebug(lcUpdate) << "version" << info.version() << "offered, method" << m_method;
    if (shows(mAskUpgrade)) {
        // Asking keeps transport events from acting while the question is open. If the phase is a
        // different one afterwards, the check was ended meanwhile and the answer is dropped.
        m_phase = Phase::Asking;
        const bool yes = m_dialogs.ask(askBox(info.message()));
        if (m_phase != Phase::Asking)
            return;
        if (!yes) {
            endCheck();
            return;
        }
    }
    if (m_method == u'2') {
        // The address comes from an unsigned file: only a web page may reach the browser.
        const std::optional<QString> page = WebAddress::parse(addresses.first());
        endCheck();
        if (!page) {
            qCWarning(lcUpdate) << "update page refused:" << addresses.first();
            m_dialogs.tell(failedBox(tr("the update information names no web page to open")));
            return;
        }
        m_browser.openAddress(*page, true);
        return;
    }
    startDownloads(addresses);
}

// Returns the first address that is not on the service of InfoFileURL, for the message, or nothing
// when all are. One foreign address refuses the whole update.
std::optional<QString> AutoUpgrader::addressOutsideTheService(const QStringList &addresses) const {
    const QUrl service(InfoFileURL);
    for (const QString &address : addresses)
        if (!ServiceOrigin::isSameService(service, QUrl(address)))
            return address;
    return std::nullopt;
}

// Expects at least one address, which infoArrived() has made sure of; handOver() later takes the
// first download without a check.
void AutoUpgrader::startDownloads(const QStringList &addresses) {
    m_downloads.clear();
    for (const QString &address : addresses) {
        Download download;
        download.address = address;
        download.name = UpdateFolder::fileNameOf(address);
        download.tempFile = m_folder.tempFileFor(download.name);
        m_downloads << download;
    }
    m_index = 0;
    // Taken before the folder is touched and kept through the hand-over, so that removeLeftovers()
    // in another copy, which wants the lock exclusively, leaves these files alone.
    m_folderLock =
        std::make_unique<UpdateFolderLock>(m_folder.path(), UpdateFolderLock::Kind::Shared);
    // Only what this update fetched and verified may be handed over.
    m_folder.removeTempFiles();

    m_wizard = new UpdateWizard(productName());
    connect(m_wizard, &UpdateWizard::cancelRequested, this, &AutoUpgrader::cancelRequested);
    connect(m_wizard, &UpdateWizard::okClicked, this, &AutoUpgrader::handOver);
    m_wizard->show();
    startNextFile();
}

void AutoUpgrader::startNextFile() {
    // Past the last file, which is where the chain of File and Signature requests ends. The wizard
    // counts from 1: m_index 0 of three downloads is shown as file 1 of 3.
    if (m_index >= m_downloads.size()) {
        verifyAndComplete();
        return;
    }
    const Download &download = m_downloads.at(m_index);
    if (download.name.isEmpty()) {
        fail(tr("the address \"%1\" names no file").arg(download.address));
        return;
    }
    m_phase = Phase::File;
    if (m_wizard)
        m_wizard->startFile(int(m_index) + 1, int(m_downloads.size()));
    m_fileClock.start();
    startRequest(download.address, FileLimit, FileTimeout);
}

void AutoUpgrader::fileArrived(const QByteArray &body) {
    const Download &download = m_downloads.at(m_index);
    // Owner read and write only: nothing downloaded is executable before it is verified.
    QFile file(download.tempFile);
    // Unbuffered, so a full disk shows up in writeWhole() and not first at close().
    const bool written =
        file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
        writeWhole(file, body);
    // Read before close(), which resets the error string. The error code is looked at after
    // close(), so that a failure in closing counts too.
    const QString error = file.errorString();
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        fail(tr("\"%1\" could not be written (%2)").arg(download.tempFile, error));
        return;
    }
    m_phase = Phase::Signature;
    // The signature lies beside its file: "tool.bin" is followed by a request for
    // "tool.bin.minisig".
    startRequest(download.address + SignatureSuffix, SmallFileLimit, SmallFileTimeout);
}

// Runs once all files are there and reads them back from disk. A single file that cannot be read
// or verified fails the update as a whole, so the Completed phase, the only one handOver()
// accepts, stands for files that were all verified or skipped.
void AutoUpgrader::verifyAndComplete() {
    for (qsizetype i = 0; i < m_downloads.size(); ++i) {
        const Download &download = m_downloads.at(i);
        if (download.skipped)
            continue;
        QFile file(download.tempFile);
        if (!file.open(QIODevice::ReadOnly)) {
            fail(tr("\"%1\" could not be read (%2)").arg(download.tempFile, file.errorString()));
            return;
        }
        const QByteArray content = file.readAll();
        try {
            // Only files signed for the very version on offer, which is newer than this one:
            // an old release cannot come back under a new number.
            m_verifier.verify(content, download.signature, download.name, m_offeredVersion);
        } catch (const MinisignError &e) {
            qCWarning(lcUpdate) << "update file" << download.name << "refused:" << e.what();
            fail(tr("\"%1\" could not be verified as the publisher's (%2)")
                     .arg(download.name, QString::fromUtf8(e.what())));
            return;
        }
        // The setup program is handed over from these verified bytes, not from the disk, where
        // handOver() deletes its file first. If the first file was skipped this stays empty, and
        // handOver() starts no setup program.
        if (i == 0 && m_method == u'1')
            m_setupContent = content;
    }
    qCDebug(lcUpdate) << "update files verified";
    m_phase = Phase::Completed;
    if (m_wizard)
        m_wizard->showCompleted();
}

void AutoUpgrader::cancelRequested() {
    if (m_phase != Phase::File && m_phase != Phase::Signature && m_phase != Phase::Completed)
        return;
    // Remembers which download the question is about. If that one ended and another began while
    // the box was open, the wizards differ and a late "Yes" does not stop the new one.
    const QPointer<UpdateWizard> wizard = m_wizard;
    if (!m_dialogs.ask(abortBox()))
        return;
    // The download went on while the question was open; abandon it unless it ended already.
    if (wizard && wizard == m_wizard &&
        (m_phase == Phase::File || m_phase == Phase::Signature || m_phase == Phase::Completed)) {
        abandonDownload();
    }
}

void AutoUpgrader::handOver() {
    if (m_phase != Phase::Completed)
        return;
    const bool setup = m_method == u'1';
    // The program's restart parameter ends in "1" after a setup and in "0" after a replacement of
    // its files, even if the setup file was skipped.
    const QString restart = RestartParams + (setup ? u'1' : u'0');
    HandOverLauncher::SetupProgram setupProgram;
    if (setup) {
        // An external setup replaces nothing itself: its files stay out of the program's folder.
        m_folder.removeTempFiles();
        setupProgram = {m_downloads.first().name, m_setupContent};
    }
    closeWizard();
    // The helper holds on to the lock until it has started the program again.
    if (m_folderLock)
        m_folderLock->passToChildren();
    // The lock is passed on before this point because the helper can inherit it only when it is
    // started. If the start throws, fail() removes the files and drops the lock.
    try {
        const bool runSetup = setup && !m_downloads.first().skipped;
        m_launcher.start(m_programPath, restart, runSetup ? &setupProgram : nullptr);
    } catch (const HandOverError &e) {
        qCWarning(lcUpdate) << "hand-over failed:" << e.what();
        fail(tr("the hand-over could not be started (%1)").arg(QString::fromUtf8(e.what())));
        return;
    }
    // Ends the check without abandonDownload(), which would delete the files and release the lock
    // the helper still needs.
    endCheck();
    Q_EMIT handOverStarted();
}

// --- ending a download phase

void AutoUpgrader::closeWizard() {
    // m_wizard is emptied and the signals are cut before the window closes, so closing cannot come
    // back as a cancel request. Deletion is deferred because handOver() gets here from the
    // wizard's own okClicked signal. A second call finds no wizard and does nothing.
    if (UpdateWizard *wizard = m_wizard.data()) {
        m_wizard = nullptr;
        wizard->disconnect(this);
        wizard->closeForGood();
        wizard->deleteLater();
    }
}

// Returns to Idle from any phase. The request is made out of date before it is aborted, so a
// queued error cannot raise a box, and the files are removed before the lock is released, while
// other copies still keep away.
void AutoUpgrader::abandonDownload() {
    ++m_request;
    m_errorPending = false;
    m_transferTimer.stop();
    m_transport.AbortRequest();
    closeWizard();
    m_folder.removeTempFiles();
    m_folderLock.reset();
    m_setupContent.clear();
    endCheck();
}

// Cleans up first and tells afterwards: the box finds the phase Idle, so events that arrive while
// it is open have no download left to act on.
void AutoUpgrader::fail(const QString &reason) {
    abandonDownload();
    m_dialogs.tell(failedBox(reason));
}
