#pragma once

#include "core/Browser.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

// Opens web pages in the desktop's browser. A page asked for in a new window goes to the
// program registered for html files (the desktop's default handler of text/html), started
// directly with an argument list; otherwise, and when no such program is found, the address is
// handed to the desktop's URL opener. Nothing goes through a shell command line, and a failure
// to open a page is silent.
class SystemBrowser : public Browser {
public:
    // A program and its arguments, ready for QProcess::startDetached.
    struct Command {
        QString program;
        QStringList arguments;
        bool operator==(const Command &other) const = default;
    };

    // What the browser uses of the desktop; members left empty get the real ones.
    struct Environment {
        // The desktop file name of the default text/html handler ("firefox.desktop"), or "".
        std::function<QString()> defaultHtmlHandler;
        // The XDG data folders, most important first.
        std::function<QStringList()> dataDirs;
        std::function<bool(const QString &program, const QStringList &arguments)> startProgram;
        std::function<bool(const QUrl &url)> openUrl;
    };

    SystemBrowser();
    explicit SystemBrowser(Environment environment);

    void openAddress(const QString &address, bool newWindow) override;

    // Puts "http://" in front of an address without "://".
    static QString withScheme(const QString &address);
    // The file of a desktop file name in the "applications" folders of dataDirs, or "".
    static QString findDesktopFile(const QStringList &dataDirs, const QString &desktopFileName);
    // The command that opens address with the program of the desktop file found as above:
    // the program of its Exec line with the line's own arguments, its URL or file field code
    // replaced by the address (the address is appended when it has none) and its other field
    // codes dropped. Nothing when there is no such file or it has no usable Exec line.
    static std::optional<Command> handlerCommand(const QStringList &dataDirs,
                                                 const QString &desktopFileName,
                                                 const QString &address);
    // The words of a desktop file's Exec value, with its quoting and escapes undone; nothing
    // when the quoting is broken or the value is empty.
    static std::optional<QStringList> execWords(const QString &exec);

    // Asks xdg-mime for the default text/html handler; "" when there is none or no xdg-mime.
    static QString queryDefaultHtmlHandler();

private:
    Environment m_environment;
};
