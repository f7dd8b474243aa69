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
    // on success, otherwise what went wrong; a path that no entry can name as it is (see
    // refusal()) is refused, and nothing is written.
    QString enable(const QString &program) const;
    // Removes the entry; an empty text on success (also when there was none).
    QString disable() const;

    // Why an entry cannot name the program at that path, or an empty text when it can: a
    // relative path, a control character other than a tab, a line feed or a carriage return
    // (which string values hold as escapes), or a % (see the source).
    static QString refusal(const QString &program);
    // The entry's text for a program at a path that refusal() accepts.
    static QByteArray entryText(const QString &program);
    // An argument of a desktop entry's Exec command, before the escapes of string values: in
    // double quotes with \ before ", `, $ and \ unless it is plain. It holds no % (which
    // refusal() refuses), so no field code.
    static QString execArgument(const QString &argument);
    // A text as the value of a string key: \ as \\, and a tab, a line feed or a carriage
    // return as \t, \n, \r, so that the value stays on its line.
    static QString stringValue(const QString &text);

private:
    QString m_path;
};
