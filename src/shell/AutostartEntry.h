#pragma once

#include <QCoreApplication>
#include <QString>

// The user's own autostart entry, $XDG_CONFIG_HOME/autostart/com.vantiro.Viewer.desktop: the
// desktop starts the program hidden in the tray at login while it exists. Written and removed
// by the "Start at login" check box; an entry the user switched off in the desktop's own
// settings (Hidden=true, X-GNOME-Autostart-enabled=false) counts as off.
class AutostartEntry {
    Q_DECLARE_TR_FUNCTIONS(AutostartEntry)

public:
    // folder: the autostart folder; the user's XDG one when empty.
    explicit AutostartEntry(const QString &folder = QString());

    QString filePath() const { return m_path; }
    bool isEnabled() const;
    // Writes the entry that starts program (an absolute path) with "/autorun". An empty text
    // on success, otherwise what went wrong.
    QString enable(const QString &program) const;
    // Removes the entry; an empty text on success (also when there was none).
    QString disable() const;

    // The entry's text for a program at that path.
    static QByteArray entryText(const QString &program);
    // A path as one argument of a desktop entry's Exec line.
    static QString quotedArgument(const QString &argument);

private:
    QString m_path;
};
