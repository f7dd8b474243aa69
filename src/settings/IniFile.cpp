#include "settings/IniFile.h"

#include "settings/FileReplacement.h"
#include "settings/IniFileError.h"
#include "settings/IniLine.h"
#include "settings/IniSnapshot.h"
#include "settings/SettingsLog.h"
#include "settings/Utf8Text.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool sameName(QByteArrayView nameInFile, const QString &name) {
    return utf8Text(nameInFile).compare(name, Qt::CaseInsensitive) == 0;
}

// Where a key stands in the file. Several sections of the same name count as one section, in
// file order: the first key line of that name in any of them is the key.
struct KeyLocation {
    bool sectionFound = false;
    qsizetype insertAt = -1;        // after the last key line of the first such section
    std::optional<IniLine> keyLine; // the key's line, when present
};

KeyLocation locate(const QByteArray &data, const QString &askedSection, const QString &askedKey) {
    // Names are compared as reading finds them in the file.
    const QString section = IniLine::nameAsRead(askedSection);
    const QString key = IniLine::nameAsRead(askedKey);
    KeyLocation found;
    bool inSection = false;
    bool inFirstSection = false;
    forEachIniLine(data, [&](const IniLine &line) {
        if (line.kind == IniLine::Section) {
            inSection = sameName(line.name, section);
            inFirstSection = inSection && !found.sectionFound;
            if (inFirstSection) {
                found.sectionFound = true;
                found.insertAt = line.next;
            }
        } else if (line.kind == IniLine::Key && inSection) {
            if (inFirstSection)
                found.insertAt = line.next;
            if (!found.keyLine && sameName(line.name, key))
                found.keyLine = line;
        }
    });
    return found;
}

QByteArray lineBreakOf(const QByteArray &data) {
    const qsizetype nl = data.indexOf('\n');
    return nl > 0 && data[nl - 1] == '\r' ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
}

// The file's content with value stored under the key: replacing the key's text, or adding the
// key (and its section) where reading finds it.
QByteArray withValue(const QByteArray &data, const QString &section, const QString &key,
                     const QString &value) {
    const QByteArray eol = lineBreakOf(data);
    const QByteArray valueBytes = value.toUtf8();
    const KeyLocation where = locate(data, section, key);
    if (where.keyLine)
        return data.left(where.keyLine->equals + 1) + valueBytes + data.mid(where.keyLine->end);
    QByteArray added;
    qsizetype at = data.size();
    if (!where.sectionFound)
        added = '[' + section.toUtf8() + ']' + eol;
    else
        at = where.insertAt;
    added += key.toUtf8() + '=' + valueBytes + eol;
    // A last line without its line break gets one. One that ends in a CR alone, which reading
    // takes for its line break, gets the LF after it: another line break would leave the CR in
    // that line's value.
    if (at > 0 && data[at - 1] == '\r')
        added.prepend('\n');
    else if (at > 0 && data[at - 1] != '\n')
        added.prepend(eol);
    return data.left(at) + added + data.mid(at);
}

// The whole file, or nothing when it is missing or cannot be read.
std::optional<QByteArray> fileContent(const QString &path) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return data;
}

QByteArray folderOf(const QByteArray &path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

} // namespace

IniFile::IniFile(QString path)
    : m_path(std::move(path)) {}

IniSnapshot IniFile::snapshot() const {
    const std::optional<QByteArray> data = fileContent(m_path);
    return data ? IniSnapshot(*data) : IniSnapshot();
}

QString IniFile::readValue(const QString &section, const QString &key,
                           const QString &fallback) const {
    const std::optional<QByteArray> data = fileContent(m_path);
    if (!data)
        return fallback;
    const KeyLocation where = locate(*data, section, key);
    if (!where.keyLine)
        return fallback;
    return IniLine::valueOf(where.keyLine->storedText(*data));
}

void IniFile::refuse(const char *why, int error) const {
    const QString fullPath = QFileInfo(m_path).absoluteFilePath();
    qCDebug(lcSettings) << "write refused:" << fullPath << why
                        << (error ? std::strerror(error) : "");
    throw IniFileError(tr("Unable to write to %1").arg(fullPath));
}

void IniFile::ensureWritable() const {
    if (m_path.isEmpty())
        refuse("no path", 0);
    const QByteArray nativePath = QFile::encodeName(QFileInfo(m_path).absoluteFilePath());
    if (::access(nativePath.constData(), F_OK) == 0 && ::access(nativePath.constData(), W_OK) != 0)
        refuse("file not writable", errno);
    // The file is replaced by a new one made in its folder.
    const QByteArray target = QFile::encodeName(QFileInfo(m_path).canonicalFilePath());
    if (::access(folderOf(target.isEmpty() ? nativePath : target).constData(), W_OK) != 0)
        refuse("folder not writable", errno);
}

void IniFile::removeLeftovers() const {
    if (m_path.isEmpty())
        return;
    const int removed =
        FileReplacement::removeLeftovers(QFile::encodeName(QFileInfo(m_path).absoluteFilePath()));
    if (removed > 0)
        qCDebug(lcSettings) << "removed" << removed << "unfinished replacements of" << m_path;
}

void IniFile::writeValue(const QString &section, const QString &key, const QString &value) const {
    writeValues({{section, key, value}});
}

void IniFile::writeValues(const QList<KeyValue> &values) const {
    const QString fullPath = QFileInfo(m_path).absoluteFilePath();
    if (m_path.isEmpty())
        refuse("no path", 0);

    // Read what is there now; a file that exists but cannot be read is never replaced, since
    // its content could not be kept.
    QByteArray data;
    struct stat st {};
    const QByteArray nativePath = QFile::encodeName(m_path);
    const bool exists = ::stat(nativePath.constData(), &st) == 0;
    if (exists) {
        if (::access(nativePath.constData(), W_OK) != 0)
            refuse("file not writable", errno);
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            refuse("file not readable", 0);
        data = file.readAll();
        if (file.error() != QFileDevice::NoError)
            refuse("file not readable", 0);
    }

    QByteArray updated = data;
    for (const KeyValue &write : values)
        updated = withValue(updated, write.section, write.key, write.value);
    if (exists && updated == data) {
        // Nothing to write: the file is left alone (no new file, no sync), but a file that
        // could not be written still refuses, as a write would.
        ensureWritable();
        return;
    }

    // Write beside the file and rename into place: the file is either the old one or the new
    // one, never a half-written mixture. (QSaveFile is not used: Qt 6.4's commit() reports
    // success after a buffered write has failed with ENOSPC and then renames an empty file
    // over the old one.) The settings may hold the account: the owner alone reads them.
    const QString target = exists ? QFileInfo(m_path).canonicalFilePath() : fullPath;
    std::optional<FileReplacement::Owner> owner;
    if (exists)
        owner = FileReplacement::Owner{st.st_uid, st.st_gid};
    if (const int error =
            FileReplacement::replace(QFile::encodeName(target), updated, S_IRUSR | S_IWUSR, owner))
        refuse("cannot replace file", error);
}
