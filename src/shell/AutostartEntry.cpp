/*
 * Keeps a desktop entry file whose presence makes the desktop start the program at login. The path
 * is fixed at construction, and the file itself is the only state, so isEnabled() reads it afresh
 * on each call. enable() checks the path with refusal() before touching the disk, then writes what
 * entryText() builds. That text passes through two layers of escaping, execArgument() for the
 * command line and stringValue() for the file format, in that order.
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

// A missing or unreadable file counts as off. Otherwise the entry is on unless one of its lines,
// with outer blanks trimmed, equals one of the two switch-off lines exactly.
bool AutostartEntry::isEnabled() const {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false")
            return false;
    }
    return true;
}

// The refusal comes first so that a bad path leaves neither a folder nor a file behind. An
// existing entry is replaced whole, which also drops a switch-off line the desktop had put in it.
QString AutostartEntry::enable(const QString &program) const {
    if (const QString why = refusal(program); !why.isEmpty())
        return why;
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return tr("the folder %1 cannot be made")
            .arg(QDir::toNativeSeparators(QFileInfo(m_path).absolutePath()));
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

QString AutostartEntry::refusal(const QString &program) {
    if (!program.startsWith(u'/'))
        return tr("the program's path %1 is not absolute").arg(program);
    for (const QChar c : program) {
        // Tab, line feed and carriage return pass because stringValue() can escape them. An escape
        // character, 0x1B, is refused and shown as U+001b.
        const bool control = c.unicode() < 0x20 || c.unicode() == 0x7F;
        if (control && c != u'\t' && c != u'\n' && c != u'\r')
            return tr("the program's path holds the control character U+%1, which a desktop "
                      "entry cannot hold")
                .arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    // The Exec line would hold it as %%, which field codes make %; but GLib looks for the
    // line's first word as a program before it does that, finds none, and drops the entry.
    if (program.contains(u'%'))
        return tr("the program's path holds a %, with which GNOME's desktop would not start it");
    return {};
}

QString AutostartEntry::execArgument(const QString &argument) {
    // An empty argument is not plain: it becomes a pair of quotes, as it would otherwise vanish
    // from the command line.
    bool plain = !argument.isEmpty();
    for (const QChar c : argument)
        if (!(c.isLetterOrNumber() || QStringLiteral("/._-+").contains(c)))
            plain = false;
    QString quoted;
    if (plain) {
        quoted = argument;
    } else {
        quoted += u'"';
        for (const QChar c : argument) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                quoted += u'\\';
            quoted += c;
        }
        quoted += u'"';
    }
    return quoted;
}

// One pass over the source text, so backslashes added here are not escaped again. For a path with
// a $, execArgument() yields \$ inside quotes and this makes it \\$; a single backslash in the
// path ends up as four.
QString AutostartEntry::stringValue(const QString &text) {
    QString value;
    value.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\\')
            value += QStringLiteral("\\\\");
        else if (c == u'\t')
            value += QStringLiteral("\\t");
        else if (c == u'\n')
            value += QStringLiteral("\\n");
        else if (c == u'\r')
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}

QByteArray AutostartEntry::entryText(const QString &program) {
    // The switch is added after quoting, so it stays a separate argument even when the program's
    // path has blanks. TryExec below takes a bare path, not a command line, and so gets only the
    // string escapes.
    const QString exec = stringValue(execArgument(program) + QStringLiteral(" /autorun"));
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=%1\n"
                                  "Comment=Start %1 hidden in the notification area when you "
                                  "log in\n"
                                  "TryExec=%2\n"
                                  "Exec=%3\n"
                                  "Icon=%4\n"
                                  "Terminal=false\n"
                                  "NoDisplay=true\n"
                                  "StartupNotify=false\n"
                                  "X-GNOME-Autostart-enabled=true\n"
                                  "X-GNOME-Autostart-Delay=5\n"
                                  "X-KDE-autostart-after=panel\n"
                                  "X-LXQt-Need-Tray=true\n")
                       .arg(productName(), stringValue(program), exec, desktopEntryId());
    return text.toUtf8();
}
