/*
 * Builds the surroundings for update tests: a program folder with a fake program in it, an
 * upgrader wired to test doubles, and the server responses, information files and dialog texts the
 * tests need. The constructor puts the program in place before it creates the upgrader, and points
 * the upgrader at the local server last. The free functions keep no state.
 */
#include "UpgraderFixture.h"

#include "update/UpdateWizard.h"

#include <QApplication>
#include <QFile>
#include <QProcess>

#include <sys/stat.h>

namespace {

// The id of a process that has ended: the hand-over helper has no program to wait for.
qint64 endedProcess() {
    // The id has to be read between start and finish, because QProcess reports 0 when no process
    // is running.
    QProcess process;
    process.start(QStringLiteral("/bin/true"), {});
    process.waitForStarted();
    const qint64 id = process.processId();
    process.waitForFinished();
    return id;
}

} // namespace

QString skipQuestion(const QString &name, int status) {
    return QStringLiteral("Error #%1 | File %2 not found or inaccessible.\n\nTry to skip this "
                          "file and continue upgrade?")
        .arg(status)
        .arg(name);
}

// The reason is passed without a final full stop, since the text adds it.
QString failed(const QString &reason) {
    return WizardCaption + QStringLiteral(" | The update of Vantiro Viewer failed: %1.\n\nNothing "
                                          "was installed; this version keeps running.")
                               .arg(reason);
}

LoopbackHttpServer::Script okResponse(const QByteArray &body) {
    return LoopbackHttpServer::response("HTTP/1.1 200 OK",
                                        {"Content-Type: application/octet-stream"}, body);
}

LoopbackHttpServer::Script brokenResponse(const QByteArray &body) {
    // The header promises 1000 bytes more than the body has, so the download is still incomplete
    // when the whole body has arrived.
    return LoopbackHttpServer::response(
        "HTTP/1.1 200 OK", {"Content-Length: " + QByteArray::number(body.size() + 1000)}, body);
}

QByteArray infoFile(const QString &version, const QStringList &addresses, const QString &message,
                    const QString &method) {
    QByteArray body = "[Vantiro Viewer]\r\n#version=" + version.toLatin1() + "\r\n";
    if (!addresses.isEmpty())
        body += "#url=" + addresses.at(0).toLatin1() + "\r\n";
    // The second address goes under #url0, and further ones are left out. Empty arguments leave
    // out their key altogether.
    if (addresses.size() > 1)
        body += "#url0=" + addresses.at(1).toLatin1() + "\r\n";
    if (!message.isEmpty())
        body += "#message={" + message.toLatin1() + "}\r\n";
    if (!method.isEmpty())
        body += "#method=" + method.toLatin1() + "\r\n";
    return body;
}

QStringList tempFiles(const QString &folder) {
    return QDir(folder).entryList({QStringLiteral("*.uTMP")}, QDir::Files | QDir::Hidden);
}

int modeOf(const QString &path) {
    // The mask keeps the permission bits with setuid, setgid and sticky, and drops the file type;
    // -1 means the file could not be examined.
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

int visibleWizards() {
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qobject_cast<UpdateWizard *>(widget) && widget->isVisible())
            ++count;
    return count;
}

UpgraderFixture::UpgraderFixture(const QByteArray &publicKey, const QString &programFolder,
                                 bool selfReplacement) {
    folder = programFolder.isEmpty() ? programDir.path() : programFolder;
    programBytes = fileBytes(QStringLiteral(VANTIRO_FAKE_PROGRAM));
    writeBytes(program(), programBytes);
    // Mode 0750: a newly written file is not executable, and the program has to be started later.
    QFile::setPermissions(program(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                         QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                         QFileDevice::ExeGroup);
    // The callback captures this, so the fixture must outlive the upgrader and stay where it is;
    // online is read at each call, so a test can change it after construction.
    upgrader = std::make_unique<AutoUpgrader>(
        AutoUpgrader::Parts{transport, dialogs, browser, program(), publicKey, tempDir.path(),
                            [this](std::function<void(bool)> answer) { answer(online); },
                            endedProcess(), selfReplacement});
    upgrader->InfoFileURL = server.url(InfoPath).toString();
    upgrader->AutoCheckDelay = 15000;
}
