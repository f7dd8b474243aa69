#pragma once

#include "core/Browser.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QUrl>
#include <functional>
#include <optional>

class Dialogs;

// Opens web pages in the desktop's browser. Only web addresses (WebAddress: "http:" or "https:"
// with a host) are opened, in their encoded form, which never starts with "-"; anything else is
// refused and logged. A page asked for in a new window goes to the
// program registered for html files (the desktop's default handler of text/html), started
// directly with an argument list; otherwise, when no such program is found, and when it does
// not start, the address is handed to the desktop's URL opener. Nothing goes through a shell
// command line. When no browser can be started at all, the user is told with a box that shows
// the address (Dialogs::pageNotOpened); so also when xdg-open ends with a failure, which is
// how a desktop without a browser set up answers.
//
// Finding the registered program (asking xdg-mime, walking the applications folders) can take
// seconds: it runs once per run, on a worker thread, when a page first asks for it. Pages asked
// for meanwhile wait and open, in order, once it is known.
class SystemBrowser : public QObject, public Browser {
    Q_OBJECT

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
        // Hands url to the desktop's URL opener; false when it cannot. Left empty, xdg-open
        // (found on PATH) opens it, and an xdg-open that ends with a failure (no browser set
        // up) counts as one too; without xdg-open, Qt's own opener.
        std::function<bool(const QUrl &url)> openUrl;
    };

    // dialogs tells the user when no browser starts; without it the failure is only logged.
    explicit SystemBrowser(Environment environment = {}, Dialogs *dialogs = nullptr);
    ~SystemBrowser() override;

    void openAddress(const QString &address, bool newWindow) override;
    // True when no lookup runs and no page waits for one.
    bool isIdle() const { return !m_lookup && m_waiting.isEmpty(); }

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
    // The words of the Exec line of that desktop file; nothing as above.
    static std::optional<QStringList> handlerExecWords(const QStringList &dataDirs,
                                                       const QString &desktopFileName);
    // The command of those words for address, as handlerCommand describes.
    static Command commandFromExecWords(const QStringList &words, const QString &address);
    // The words of a desktop file's Exec value, with its quoting and escapes undone; nothing
    // when the quoting is broken or the value is empty.
    static std::optional<QStringList> execWords(const QString &exec);

    // Asks xdg-mime for the default text/html handler; "" when there is none or no xdg-mime.
    static QString queryDefaultHtmlHandler();

private:
    void startLookup();
    void lookupFinished(const std::optional<QStringList> &handlerWords);
    void open(const QString &target, bool newWindow);
    void reportFailure(const QString &target);
    void openWithXdgOpen(const QString &target);

    Environment m_environment;
    Dialogs *m_dialogs;
    QPointer<QThread> m_lookup;
    bool m_handlerKnown = false;
    std::optional<QStringList> m_handlerWords;
    // Addresses asked for in a new window while the lookup runs.
    QStringList m_waiting;
};
