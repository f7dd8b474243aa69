/*
 * Keeps the login setting entirely in one desktop entry file, whose path the constructor fixes.
 * Nothing is cached: isEnabled() reads the file at each call, so changes made by other programs
 * are seen. enable() replaces the whole file with the text from entryText(), which also drops a
 * line that had switched the entry off, and disable() deletes it.
 */
#include "shell/AutostartEntry.h"

#include "core/ProductName.h"
#include "settings/FileReplacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstring>

AutostartEntry::AutostartEntry(const QString &folder) {
    const QString base =
        folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                               QStringLiteral("/autostart")
                         : folder;
    m_path = base + QLatin1Char('/') + desktopEntryId() + QStringLiteral(".desktop");
}

bool AutostartEntry::isEnabled() const {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        // One of these lines anywhere in the file switches the entry off; a readable file with
        // neither counts as on.
        if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false")
            return false;
    }
    return true;
}

QString AutostartEntry::enable(const QString &program) const {
    // The autostart folder may not exist yet; mkpath() also succeeds when it does.
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return tr("the folder %1 cannot be made")
            .arg(QDir::toNativeSeparators(QFileInfo(m_path).absolutePath()));
    // The result is used as an errno value: 0 for success, otherwise a code that strerror() turns
    // into the text returned.
    const int error = FileReplacement::replace(QFile::encodeName(m_path), entryText(program),
                                               FileReplacement::newFileMode());
    return error == 0 ? QString() : QString::fromLocal8Bit(std::strerror(error));
}

QString AutostartEntry::disable() const {
    QFile file(m_path);
    if (!file.exists() || file.remove())
        return {};
    return file.errorString();
}

QString AutostartEntry::quotedArgument(const QString &argument) {
    bool plain = !argument.isEmpty();
    for (QChar c : argument)
        if (!(c.isLetterOrNumber() || QStringLiteral("/._-+").contains(c)))
            plain = false;
    if (plain)
        return argument;
    // Escaping happens in two passes, and their order matters: the second also doubles the
    // backslashes the first put in. A "$" becomes "\$" and then "\\$"; a single backslash ends up
    // as four. An empty argument comes out as a pair of quotes, so it still counts as an argument.
    QString quoted;
    for (QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    // Inside a desktop entry's string value a backslash is itself escaped once more.
    quoted.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    return u'"' + quoted + u'"';
}

QByteArray AutostartEntry::entryText(const QString &program) {
    const QString exec = quotedArgument(program);
    // One arg() call fills in all the values, so a "%1" inside the program's path is not taken for
    // a placeholder. TryExec gets the bare path, Exec the quoted one.
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=%1\n"
                                  "Comment=Start %1 hidden in the notification area when you "
                                  "log in\n"
                                  "TryExec=%2\n"
                                  "Exec=%3 /autorun\n"
                                  "Icon=%4\n"
                                  "Terminal=false\n"
                                  "NoDisplay=true\n"
                                  "StartupNotify=false\n"
                                  "X-GNOME-Autostart-enabled=true\n"
                                  "X-GNOME-Autostart-Delay=5\n"
                                  "X-KDE-autostart-after=panel\n"
                                  "X-LXQt-Need-Tray=true\n")
                       .arg(productName(), program, exec, desktopEntryId());
    return text.toUtf8();
}
