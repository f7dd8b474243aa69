/*
 * Unpacks the embedded helper program into a fresh private folder and launches it as a process
 * that outlives this one. start() creates the folder, writes the helper and, if given, the setup
 * program, then launches; a failed step surfaces as a HandOverError, after the folder, if already
 * made, has been removed. On success the folder stays because the helper runs from it, and
 * removeLeftovers() is what clears it away.
 */
#include "update/HandOverLauncher.h"

#include "update/UpdateFolder.h"
#include "update/UpdateLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <cstdlib>
#include <unistd.h>

// Outside any namespace: Q_INIT_RESOURCE declares a function of the global namespace.
static void initHandOverResource() {
    // Qt resources in a static library stay unregistered unless something references them, which
    // this call does; a further start() may repeat it.
    Q_INIT_RESOURCE(handover);
}

namespace {

// The execute bit serves twice: the helper and setup files must be runnable, and the setup folder
// needs it to be entered.
constexpr QFileDevice::Permissions OwnerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

void writeFile(const QString &path, const QByteArray &content) {
    QFile file(path);
    // NewOnly makes open fail on an existing path, so content never lands in a file made earlier.
    // A short write or failed flush also counts as an error, since a truncated program must not be
    // launched.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, OwnerOnly) ||
        file.write(content) != content.size() || !file.flush()) {
        throw HandOverError(QCoreApplication::translate("HandOverLauncher", "cannot write %1: %2")
                                .arg(path, file.errorString())
                                .toStdString());
    }
    file.close();
    if (file.error() != QFileDevice::NoError)
        throw HandOverError(QCoreApplication::translate("HandOverLauncher", "cannot write %1: %2")
                                .arg(path, file.errorString())
                                .toStdString());
}

QString makePrivateFolder(const QString &parent) {
    // mkdtemp overwrites the six X in this buffer, so the same array afterwards holds the real
    // path, ending for example in "vantiro-update-a1B2c3".
    QByteArray pattern =
        QFile::encodeName(QDir(parent).filePath(QLatin1String(HandOverLauncher::FolderPrefix))) +
        "XXXXXX";
    if (!::mkdtemp(pattern.data())) // mode 0700
        throw HandOverError(
            QCoreApplication::translate("HandOverLauncher", "cannot create a private folder in %1")
                .arg(parent)
                .toStdString());
    return QFile::decodeName(pattern);
}

} // namespace

HandOverLauncher::HandOverLauncher(QString tempFolder, qint64 starterPid)
    : m_tempFolder(std::move(tempFolder))
    , m_starterPid(starterPid) {}

QString HandOverLauncher::start(const QString &programPath, const QString &restartArgument,
                                const SetupProgram *setup) const {
    initHandOverResource();
    QFile resource(QStringLiteral(":/handover/") + QLatin1String(HelperName));
    if (!resource.open(QIODevice::ReadOnly))
        throw HandOverError(
            QCoreApplication::translate("HandOverLauncher",
                                        "the hand-over helper is missing from the program")
                .toStdString());
    const QByteArray helper = resource.readAll();

    // Stays outside the try block: if this throws, there is no folder for the handler to remove.
    const QString folder = makePrivateFolder(m_tempFolder);
    try {
        const QString helperPath = QDir(folder).filePath(QLatin1String(HelperName));
        writeFile(helperPath, helper);
        QStringList arguments{programPath, QStringLiteral("+"), restartArgument};
        if (setup) {
            // A separate subfolder lets the setup program have even the helper's name, which
            // NewOnly would refuse beside the helper.
            const QString setupFolder = QDir(folder).filePath(QStringLiteral("setup"));
            if (!QDir().mkdir(setupFolder, OwnerOnly))
                throw HandOverError(
                    QCoreApplication::translate("HandOverLauncher", "cannot create %1")
                        .arg(setupFolder)
                        .toStdString());
            const QString setupPath = UpdateFolder::fileInFolder(setupFolder, setup->fileName);
            writeFile(setupPath, setup->content);
            arguments << setupPath;
        }
        qCDebug(lcUpdate) << "starting the hand-over helper" << helperPath << arguments;
        // The helper waits for this process to end before it replaces anything.
        QProcess helperProcess;
        helperProcess.setProgram(helperPath);
        helperProcess.setArguments(arguments);
        helperProcess.setWorkingDirectory(folder);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VANTIRO_HANDOVER_PID"), QString::number(m_starterPid));
        helperProcess.setProcessEnvironment(environment);
        if (!helperProcess.startDetached())
            throw HandOverError(QCoreApplication::translate(
                                    "HandOverLauncher", "the hand-over helper could not be started")
                                    .toStdString());
    } catch (...) {
        QDir(folder).removeRecursively();
        throw;
    }
    return folder;
}

void HandOverLauncher::removeLeftovers(const QString &tempFolder) {
    const QDir parent(tempFolder);
    // The six "?" match the characters mkdtemp filled in; symbolic links are left out, so only
    // real folders are deleted.
    const QFileInfoList folders =
        parent.entryInfoList({QLatin1String(FolderPrefix) + QStringLiteral("??????")},
                             QDir::Dirs | QDir::NoSymLinks | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : folders) {
        // In a shared temporary folder, another user's hand-over can match the same pattern.
        if (info.ownerId() != ::geteuid())
            continue;
        qCDebug(lcUpdate) << "removing" << info.filePath();
        QDir(info.filePath()).removeRecursively();
    }
}
