/*
 * Opens web addresses either with the program registered for html files or through the desktop's
 * URL opener. openAddress() checks the address first; a new-window request made before the handler
 * is known is queued while a worker thread looks the handler up, and lookupFinished() then opens
 * the queue. The lookup goes from a desktop file name to its file, to the Exec value, to a list of
 * words, and those words are kept and turned into a command for each page. The members are changed
 * on the object's own thread, the worker posting its result there, so they need no lock.
 */
#include "shell/SystemBrowser.h"

#include "core/Dialogs.h"
#include "core/WebAddress.h"
#include "shell/ShellLog.h"

#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

namespace {
// The Exec value of the [Desktop Entry] group, with the value escapes (\s, \n, \t, \r, \\)
// undone; "" when there is none.
QString desktopEntryExec(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    bool inDesktopEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Every group header resets the flag, so an Exec line in a later group such as "[Desktop
        // Action new-window]" is not taken for the main one.
        if (line.startsWith(QLatin1Char('['))) {
            inDesktopEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inDesktopEntry)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // The whole key is compared, so "TryExec=" does not match.
        if (equals < 0 || line.left(equals).trimmed() != QLatin1String("Exec"))
            continue;
        const QString raw = line.mid(equals + 1).trimmed();
        QString value;
        for (qsizetype i = 0; i < raw.size(); ++i) {
            // A backslash that ends the value has nothing to escape and is kept as it is.
            if (raw[i] != QLatin1Char('\\') || i + 1 == raw.size()) {
                value += raw[i];
                continue;
            }
            const QChar next = raw[++i];
            switch (next.unicode()) {
            case 's':
                value += QLatin1Char(' ');
                break;
            case 'n':
                value += QLatin1Char('\n');
                break;
            case 't':
                value += QLatin1Char('\t');
                break;
            case 'r':
                value += QLatin1Char('\r');
                break;
            case '\\':
                value += QLatin1Char('\\');
                break;
            // An unknown escape keeps its backslash because execWords() undoes a second layer, the
            // quoting. Inside quotes, \\$ in the file becomes \$ here and $ there.
            default:
                value += QLatin1Char('\\');
                value += next;
                break;
            }
        }
        return value;
    }
    return {};
}

bool isAddressFieldCode(const QString &word) {
    return word == QLatin1String("%u") || word == QLatin1String("%U") ||
           word == QLatin1String("%f") || word == QLatin1String("%F");
}
} // namespace

SystemBrowser::SystemBrowser(Environment environment, Dialogs *dialogs)
    : m_environment(std::move(environment))
    , m_dialogs(dialogs) {
    // Empty members are filled in here so that later code can call them without a test. openUrl is
    // left out on purpose: open() takes an empty one as the sign to use xdg-open.
    // defaultHtmlHandler and dataDirs are called on the worker thread, so replacements must be
    // able to run there.
    if (!m_environment.defaultHtmlHandler)
        m_environment.defaultHtmlHandler = &SystemBrowser::queryDefaultHtmlHandler;
    if (!m_environment.dataDirs)
        m_environment.dataDirs = [] {
            return QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
        };
    if (!m_environment.startProgram)
        m_environment.startProgram = [](const QString &program, const QStringList &arguments) {
            return QProcess::startDetached(program, arguments);
        };
}

// The worker's function uses this object to post its result, so the object must outlive it; the
// wait may last as long as the handler query does. The thread object is deleted here because its
// deleteLater may find no event loop to run it. A result already posted is dropped along with this
// object.
SystemBrowser::~SystemBrowser() {
    if (QThread *lookup = m_lookup.data()) {
        lookup->wait();
        delete lookup;
    }
}

void SystemBrowser::openAddress(const QString &address, bool newWindow) {
    // The address may carry a session identifier: it is never logged.
    const std::optional<QString> parsed = WebAddress::parse(withScheme(address));
    if (!parsed) {
        // Another scheme could open a local file or program, and a text that is no URL could
        // reach the browser as an option. The callers check outside addresses themselves and
        // say so; here only the build's own addresses arrive.
        qCWarning(lcShell) << "Refused to open an address that is no web page";
        return;
    }
    const QString target = *parsed;
    // A page that may open in an existing window never needs the handler, so it neither starts the
    // lookup nor waits for it.
    if (newWindow && !m_handlerKnown) {
        m_waiting << target;
        startLookup();
        return;
    }
    open(target, newWindow);
}

void SystemBrowser::startLookup() {
    // Pages asked for during a lookup share it; their addresses are already in m_waiting.
    if (m_lookup)
        return;
    // The worker gets its own copy and so does not read m_environment from another thread.
    const Environment environment = m_environment;
    QThread *lookup = QThread::create([this, environment] {
        const QString handler = environment.defaultHtmlHandler();
        std::optional<QStringList> words;
        if (!handler.isEmpty())
            words = handlerExecWords(environment.dataDirs(), handler);
        // Queued, so lookupFinished() runs on this object's thread and not on the worker.
        QMetaObject::invokeMethod(
            this, [this, words] { lookupFinished(words); }, Qt::QueuedConnection);
    });
    m_lookup = lookup;
    connect(lookup, &QThread::finished, lookup, &QObject::deleteLater);
    lookup->start();
}

void SystemBrowser::lookupFinished(const std::optional<QStringList> &handlerWords) {
    // Set even when no handler was found, so that a failed lookup is not repeated for every page;
    // later pages go straight to the URL opener.
    m_handlerKnown = true;
    m_handlerWords = handlerWords;
    if (QThread *lookup = m_lookup.data())
        lookup->wait(); // it has only its end left to run
    m_lookup = nullptr;
    // The member list is emptied before the first page opens, so nothing that happens inside
    // open() can change the list being walked or open an address twice.
    for (const QString &target : std::exchange(m_waiting, {}))
        open(target, true);
}

// A handler that does not start is not yet a failure for the user: control falls through to the
// URL opener, and reportFailure() is reached only when that fails too.
void SystemBrowser::open(const QString &target, bool newWindow) {
    if (newWindow && m_handlerWords) {
        const Command command = commandFromExecWords(*m_handlerWords, target);
        if (m_environment.startProgram(command.program, command.arguments))
            return;
        // Logs the program without its arguments, since the address is among them.
        qCWarning(lcShell) << "Could not start the html handler" << command.program;
    }
    if (!m_environment.openUrl)
        openWithXdgOpen(target);
    else if (!m_environment.openUrl(QUrl(target)))
        reportFailure(target);
}

void SystemBrowser::openWithXdgOpen(const QString &target) {
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty()) {
        if (!QDesktopServices::openUrl(QUrl(target)))
            reportFailure(target);
        return;
    }
    // Its verdict comes when it ends: at once where no browser is set up, only when the browser
    // ends where it runs one in the foreground. Its output is the program's, so the reason it
    // gives reaches the same place as before, and nothing of the browser waits on a pipe.
    auto *process = new QProcess(this);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    // With no input to read, the started program cannot take what is typed in the terminal this
    // program was started from.
    process->setStandardInputFile(QProcess::nullDevice());
    connect(process, &QProcess::finished, this,
            [this, process, target](int exitCode, QProcess::ExitStatus status) {
                process->deleteLater();
                // The exit code means something only after a normal exit, so a crash counts as a
                // failure whatever the code says.
                if (status == QProcess::NormalExit && exitCode == 0)
                    return;
                qCWarning(lcShell) << "xdg-open could not open the page, exit status" << exitCode;
                reportFailure(target);
            });
    // QProcess does not emit finished for a program that never started, so that case is reported
    // and cleaned up here. Other errors are left alone: a crash is followed by finished, and
    // handling it in both places would tell the user twice. Both connections are made before
    // start(), which may already report the failure.
    connect(process, &QProcess::errorOccurred, this,
            [this, process, target](QProcess::ProcessError error) {
                if (error != QProcess::FailedToStart)
                    return;
                process->deleteLater();
                qCWarning(lcShell) << "xdg-open did not start";
                reportFailure(target);
            });
    process->start(xdgOpen, {target});
}

// The box gets the address so that the user can open it by hand; the log line leaves it out.
void SystemBrowser::reportFailure(const QString &target) {
    qCWarning(lcShell) << "No web browser could be started";
    if (m_dialogs)
        m_dialogs->pageNotOpened(target);
}

QString SystemBrowser::withScheme(const QString &address) {
    if (address.contains(QLatin1String("://")))
        return address;
    return QStringLiteral("http://") + address;
}

QString SystemBrowser::findDesktopFile(const QStringList &dataDirs,
                                       const QString &desktopFileName) {
    // A name with a slash could lead out of the applications folders.
    if (desktopFileName.isEmpty() || desktopFileName.contains(QLatin1Char('/')))
        return {};
    // The order of dataDirs decides: a match in a sub-folder of an earlier folder wins over a
    // direct match in a later one. Within one folder the direct path is tried first, which spares
    // walking the tree in the common case.
    for (const QString &dataDir : dataDirs) {
        const QString applications = dataDir + QStringLiteral("/applications");
        const QString direct = applications + QLatin1Char('/') + desktopFileName;
        if (QFileInfo(direct).isFile())
            return direct;
        // A desktop file in a sub-folder is named with '-' for each '/' ("kde-foo.desktop"
        // for kde/foo.desktop).
        const QDir root(applications);
        QDirIterator it(applications, {QStringLiteral("*.desktop")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QString id = root.relativeFilePath(path);
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            if (id == desktopFileName)
                return path;
        }
    }
    return {};
}

// Does the lookup and the filling-in in one call. Opening a page uses the two halves separately,
// so that the files are read once and the words serve every later address.
std::optional<SystemBrowser::Command> SystemBrowser::handlerCommand(const QStringList &dataDirs,
                                                                    const QString &desktopFileName,
                                                                    const QString &address) {
    const std::optional<QStringList> words = handlerExecWords(dataDirs, desktopFileName);
    if (!words)
        return std::nullopt;
    return commandFromExecWords(*words, address);
}

std::optional<QStringList> SystemBrowser::handlerExecWords(const QStringList &dataDirs,
                                                           const QString &desktopFileName) {
    const QString path = findDesktopFile(dataDirs, desktopFileName);
    if (path.isEmpty())
        return std::nullopt;
    const std::optional<QStringList> words = execWords(desktopEntryExec(path));
    // An Exec value of "" in quotes gives one empty word. It must be turned away here, because
    // commandFromExecWords() takes the first word as the program without checking.
    if (!words || words->isEmpty() || words->first().isEmpty())
        return std::nullopt;
    return words;
}

// Needs at least one word. The words firefox, --new-window, %u give the program firefox with the
// arguments --new-window and the address. The address stays one list item, so nothing in it can be
// split into further arguments.
SystemBrowser::Command SystemBrowser::commandFromExecWords(const QStringList &words,
                                                           const QString &address) {
    Command command{words.first(), {}};
    bool addressPlaced = false;
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QString &word = words.at(i);
        if (isAddressFieldCode(word)) {
            // A second address code is dropped, so the page is passed once.
            if (!addressPlaced)
                command.arguments << address;
            addressPlaced = true;
            continue;
        }
        // Other field codes (%i, %c, %k and the deprecated ones) are dropped; "%%" is a '%'.
        QString expanded;
        for (qsizetype c = 0; c < word.size(); ++c) {
            // Steps over the code letter as well: "100%%" becomes "100%", and "%i" becomes
            // nothing, so the word is left out below. A '%' at the very end has no letter after it
            // and is kept.
            if (word[c] == QLatin1Char('%') && c + 1 < word.size()) {
                if (word[++c] == QLatin1Char('%'))
                    expanded += QLatin1Char('%');
                continue;
            }
            expanded += word[c];
        }
        if (!expanded.isEmpty())
            command.arguments << expanded;
    }
    if (!addressPlaced)
        command.arguments << address;
    return command;
}

// Splits at blanks and tabs outside double quotes. Quotes may begin inside a word and do not end
// it: a"b c"d is the single word "ab cd". A backslash escapes the next character only within
// quotes; elsewhere it is an ordinary character.
std::optional<QStringList> SystemBrowser::execWords(const QString &exec) {
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
            } else if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
                word += exec[++i];
            } else {
                word += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            // Marks a word as begun even if nothing follows in the quotes, so that "" yields an
            // empty word instead of vanishing.
            inWord = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (inWord)
                words << std::exchange(word, {});
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted)
        return std::nullopt;
    // The last word has no blank after it to store it.
    if (inWord)
        words << word;
    if (words.isEmpty())
        return std::nullopt;
    return words;
}

// Blocks its caller until xdg-mime ends or five seconds pass, which is why the lookup calls it on
// the worker thread. waitForFinished() also gives false when the program could not be started, so
// a missing xdg-mime ends in the same empty answer as a timeout or an error exit.
QString SystemBrowser::queryDefaultHtmlHandler() {
    QProcess xdgMime;
    xdgMime.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                               QStringLiteral("text/html")});
    if (!xdgMime.waitForFinished(5000) || xdgMime.exitStatus() != QProcess::NormalExit ||
        xdgMime.exitCode() != 0) {
        xdgMime.kill();
        return {};
    }
    // Only the first line is the name; trimming removes stray blanks that would keep
    // findDesktopFile() from matching it.
    return QString::fromUtf8(xdgMime.readAllStandardOutput())
        .section(QLatin1Char('\n'), 0, 0)
        .trimmed();
}
