/*
 * Drives the minisign command line tool in a temporary folder: the constructor generates the key
 * pair and reads the public key back, and the two signing methods write the content to a file,
 * sign it and return the signature file's bytes. A failure gives an empty result and, where the
 * tool itself failed, its message in m_error. The keys and signed files vanish with the object's
 * temporary folder.
 */
#include "MinisignKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

bool run(const QStringList &arguments, QString *error) {
    QProcess minisign;
    minisign.start(QStringLiteral(VANTIRO_MINISIGN), arguments);
    // The wait also returns false when the program cannot be started, so a missing tool, a hang of
    // 30 seconds, a crash and a nonzero exit code all end here.
    if (!minisign.waitForFinished(30000) || minisign.exitStatus() != QProcess::NormalExit ||
        minisign.exitCode() != 0) {
        *error = QStringLiteral("minisign %1 failed: %2 %3")
                     .arg(arguments.join(u' '), minisign.errorString(),
                          QString::fromLocal8Bit(minisign.readAllStandardError()));
        return false;
    }
    return true;
}

} // namespace

MinisignKeys::MinisignKeys() {
    if (QStringLiteral(VANTIRO_MINISIGN).isEmpty() ||
        !QFileInfo(QStringLiteral(VANTIRO_MINISIGN)).isExecutable()) {
        m_error = QStringLiteral("the minisign tool is not installed");
        return;
    }
    const QString pub = m_dir.filePath(QStringLiteral("key.pub"));
    const QString sec = m_dir.filePath(QStringLiteral("key.sec"));
    // -W makes a key without a password; otherwise the tool would ask for one and the run would
    // wait for input.
    if (!run({QStringLiteral("-G"), QStringLiteral("-W"), QStringLiteral("-p"), pub,
              QStringLiteral("-s"), sec},
             &m_error))
        return;
    QFile file(pub);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = file.errorString();
        return;
    }
    const QList<QByteArray> lines = file.readAll().split('\n');
    // The file holds a comment line and then the key, so index 1 is the key. value() gives an
    // empty array for a shorter file, which leaves isValid() false.
    m_publicKey = lines.value(1).trimmed();
}

QByteArray MinisignKeys::sign(const QString &name, const QByteArray &content, bool legacy) {
    return signWithComment(
        name, content,
        QStringLiteral("file:%1 version:%2").arg(name, QString::fromLatin1(DefaultVersion)),
        legacy);
}

QByteArray MinisignKeys::signWithComment(const QString &name, const QByteArray &content,
                                         const QString &trustedComment, bool legacy) {
    // Each signature in a folder of its own: the trusted comment names the file's base name.
    const QString folder = m_dir.filePath(QStringLiteral("sig%1").arg(++m_signatures));
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return {};
    // Flushes the buffered content to disk before the tool, a separate process, reads the file.
    file.close();
    QStringList arguments{QStringLiteral("-S"), QStringLiteral("-s"),
                          m_dir.filePath(QStringLiteral("key.sec")), QStringLiteral("-m"), path};
    if (legacy)
        arguments << QStringLiteral("-l");
    if (!trustedComment.isEmpty())
        arguments << QStringLiteral("-t") << trustedComment;
    if (!run(arguments, &m_error))
        return {};
    // The tool writes the signature beside the signed file under its name plus ".minisig".
    QFile signature(path + QStringLiteral(".minisig"));
    return signature.open(QIODevice::ReadOnly) ? signature.readAll() : QByteArray();
}
