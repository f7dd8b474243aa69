/*
 * Checks how an address becomes either a browser command line or a URL to open. The scheme and
 * desktop file steps are called directly as static functions; the whole path runs through a
 * SystemBrowser whose Environment is replaced by lambdas. These name the registered handler, point
 * to a temporary data directory and record starts and opened URLs in lists, so no real browser is
 * launched. The lists may be read only after isIdle() turns true, because the lookup runs on a
 * worker thread.
 */
#include "ShellTests.h"
#include "TestClass.h"

#include "shell/SystemBrowser.h"

#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <optional>

Q_DECLARE_METATYPE(std::optional<SystemBrowser::Command>)

// Opening a page: the address's scheme, the registered browser's command from its desktop
// file, and which way a page is opened.
class TestSystemBrowser : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scheme_data();
    void scheme();
    void handlerCommand_data();
    void handlerCommand();
    void openAddress_data();
    void openAddress();
    void browserArguments_data();
    void browserArguments();
};

void TestSystemBrowser::scheme_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("opened");
    QTest::newRow("bare host") << "forum.vantiro.com/"
                               << "http://forum.vantiro.com/";
    // An address that already has a scheme comes back unchanged, even one that is not a web
    // scheme; openAddress() is the one to refuse ftp, as browserArguments_data() shows.
    QTest::newRow("https kept") << "https://www.vantiro.com/"
                                << "https://www.vantiro.com/";
    QTest::newRow("other scheme kept") << "ftp://files.example/"
                                       << "ftp://files.example/";
}

void TestSystemBrowser::scheme() {
    QFETCH(QString, address);
    QFETCH(QString, opened);
    QCOMPARE(SystemBrowser::withScheme(address), opened);
}

void TestSystemBrowser::handlerCommand_data() {
    using Command = SystemBrowser::Command;
    QTest::addColumn<QString>("relativePath"); // under <data dir>/applications
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("desktopFileName");
    // An empty optional stands for "no usable command", which differs from a command without
    // arguments.
    QTest::addColumn<std::optional<Command>>("expected");

    // Has to equal the address that handlerCommand() passes in, since the expected arguments below
    // are built from it.
    const QString a = QStringLiteral("https://forum.vantiro.com/");
    QTest::newRow("url field code")
        << "firefox.desktop" << QByteArray("[Desktop Entry]\nName=Firefox\nExec=firefox %u\n")
        << "firefox.desktop" << std::optional(Command{"firefox", {a}});
    // The quotes keep the blank inside the program path instead of ending the word there. %U, the
    // list form, is filled with the one address just like %u.
    QTest::newRow("quoted program, own argument, url list")
        << "browser.desktop"
        << QByteArray("[Desktop Entry]\nExec=\"/opt/My Browser/browser\" --new-window %U\n")
        << "browser.desktop"
        << std::optional(Command{"/opt/My Browser/browser", {"--new-window", a}});
    // Without a field code the address is appended as the last argument, so the browser still gets
    // it.
    QTest::newRow("no field code")
        << "plain.desktop" << QByteArray("[Desktop Entry]\nExec=/usr/bin/plainbrowser\n")
        << "plain.desktop" << std::optional(Command{"/usr/bin/plainbrowser", {a}});
    // @@u and @@ are ordinary words and stay in place; only %u between them is replaced. Dropping
    // or moving one would change what the launcher is told.
    QTest::newRow("launcher keeps its arguments")
        << "org.mozilla.firefox.desktop"
        << QByteArray("[Desktop Entry]\nExec=/usr/bin/flatpak run --branch=stable "
                      "--command=firefox --file-forwarding org.mozilla.firefox @@u %u @@\n")
        << "org.mozilla.firefox.desktop"
        << std::optional(Command{"/usr/bin/flatpak",
                                 {"run", "--branch=stable", "--command=firefox",
                                  "--file-forwarding", "org.mozilla.firefox", "@@u", a, "@@"}});
    // %i, %f and %k vanish without leaving empty arguments, even though an Icon line is there for
    // %i. "--zoom=100%%" becomes "--zoom=100%", and with no %u or %U left to fill, the address
    // goes to the end.
    QTest::newRow("other field codes dropped, %% kept")
        << "web.desktop"
        << QByteArray("[Desktop Entry]\nExec=web %i --zoom=100%% %f %k\nIcon=web\n")
        << "web.desktop" << std::optional(Command{"web", {"--zoom=100%", a}});
    // Exec lines count only inside [Desktop Entry]. One action group stands before it and one
    // after, so taking the first or the last Exec of the file would both give a wrong command.
    QTest::newRow("actions are not the open command")
        << "actions.desktop"
        << QByteArray("[Desktop Action new-window]\nExec=other --new-window %u\n\n"
                      "[Desktop Entry]\nExec=browser %u\n\n"
                      "[Desktop Action private]\nExec=browser --private %u\n")
        << "actions.desktop" << std::optional(Command{"browser", {a}});
    // The file holds a backslash and an s, the desktop entry escape for a blank. It is undone in
    // the value, and the quotes then keep "/opt/a b/run" together as one program.
    QTest::newRow("escaped blank in the value")
        << "esc.desktop" << QByteArray("[Desktop Entry]\nExec=\"/opt/a\\sb/run\" %u\n")
        << "esc.desktop" << std::optional(Command{"/opt/a b/run", {a}});
    // The dash in the desktop file name stands for a folder: kde-konq.desktop is found as
    // applications/kde/konq.desktop.
    QTest::newRow("desktop file in a sub-folder")
        << "kde/konq.desktop" << QByteArray("[Desktop Entry]\nExec=konqueror %u\n")
        << "kde-konq.desktop" << std::optional(Command{"konqueror", {a}});
    // Another browser's file is present, but it is not taken in place of the one asked for.
    QTest::newRow("no such desktop file")
        << "firefox.desktop" << QByteArray("[Desktop Entry]\nExec=firefox %u\n")
        << "chromium.desktop" << std::optional<Command>();
    QTest::newRow("no Exec line") << "noexec.desktop" << QByteArray("[Desktop Entry]\nName=x\n")
                                  << "noexec.desktop" << std::optional<Command>();
    // An unclosed quote makes the whole line unusable; no command is pieced together from the
    // words that can be read.
    QTest::newRow("broken quoting")
        << "broken.desktop" << QByteArray("[Desktop Entry]\nExec=\"/opt/browser %u\n")
        << "broken.desktop" << std::optional<Command>();
}

void TestSystemBrowser::handlerCommand() {
    QFETCH(QString, relativePath);
    QFETCH(QByteArray, content);
    QFETCH(QString, desktopFileName);
    using Command = SystemBrowser::Command;
    QFETCH(std::optional<Command>, expected);

    // Listed first and left without any file, so the search has to go on to the next data
    // directory to find the desktop file.
    QTemporaryDir empty;
    QTemporaryDir data;
    writeFile(data.filePath(QStringLiteral("applications/") + relativePath), content);
    const std::optional<Command> command = SystemBrowser::handlerCommand(
        {empty.path(), data.path()}, desktopFileName, QStringLiteral("https://forum.vantiro.com/"));
    // Comes before the fields are read: a failed QCOMPARE leaves the function, so command is not
    // dereferenced below when it is empty but expected is not.
    QCOMPARE(command.has_value(), expected.has_value());
    if (expected) {
        QCOMPARE(command->program, expected->program);
        QCOMPARE(command->arguments, expected->arguments);
    }
}

// In each row just one of the two result columns is filled: the address goes either to a started
// program or to openUrl, not to both.
void TestSystemBrowser::openAddress_data() {
    QTest::addColumn<QString>("handler");
    QTest::addColumn<bool>("newWindow");
    QTest::addColumn<QString>("started"); // program and arguments, or ""
    QTest::addColumn<QString>("openedUrl");

    QTest::newRow("new window, registered handler")
        << "mybrowser.desktop" << true << "mybrowser|--new|http://www.vantiro.com/"
        << "";
    QTest::newRow("new window, no registered handler") << "" << true << ""
                                                       << "http://www.vantiro.com/";
    // The handler is registered but its desktop file does not exist, so the lookup yields no
    // command and the address falls back to openUrl.
    QTest::newRow("new window, handler file missing") << "gone.desktop" << true << ""
                                                      << "http://www.vantiro.com/";
    QTest::newRow("no new window asked") << "mybrowser.desktop" << false << ""
                                         << "http://www.vantiro.com/";
}

void TestSystemBrowser::openAddress() {
    QFETCH(QString, handler);
    QFETCH(bool, newWindow);
    QFETCH(QString, started);
    QFETCH(QString, openedUrl);

    QTemporaryDir data;
    writeFile(data.filePath(QStringLiteral("applications/mybrowser.desktop")),
              "[Desktop Entry]\nType=Application\nExec=mybrowser --new %U\n");
    // The lambdas below hold references to these lists and to data, which therefore have to be
    // declared before browser so that they outlive it.
    QStringList starts;
    QStringList opens;
    SystemBrowser::Environment environment;
    environment.defaultHtmlHandler = [&] { return handler; };
    environment.dataDirs = [&] { return QStringList{data.path()}; };
    environment.startProgram = [&](const QString &program, const QStringList &arguments) {
        starts << (QStringList{program} + arguments).join(QLatin1Char('|'));
        return true;
    };
    environment.openUrl = [&](const QUrl &url) {
        opens << url.toString();
        return true;
    };
    SystemBrowser browser(environment);
    browser.openAddress(QStringLiteral("www.vantiro.com/"), newWindow);
    QTRY_VERIFY(browser.isIdle()); // the registered program is looked up on a worker thread

    // Whole lists are compared, so a second start or a stray open fails too. An empty cell has to
    // become an empty list, not a list holding one empty string.
    QCOMPARE(starts, started.isEmpty() ? QStringList() : QStringList{started});
    QCOMPARE(opens, openedUrl.isEmpty() ? QStringList() : QStringList{openedUrl});
}

void TestSystemBrowser::browserArguments_data() {
    QTest::addColumn<QString>("address");
    // The address as the browser gets it; "" refused; "*" refused or behind "http://".
    QTest::addColumn<QString>("handedOver");

    QTest::newRow("https page") << "https://www.vantiro.com/a?b=1"
                                << "https://www.vantiro.com/a?b=1";
    // Scheme and host are put in lower case, while the path keeps its capitals because it may be
    // case-sensitive.
    QTest::newRow("capitals") << "HTTP://WWW.Vantiro.COM/Page"
                              << "http://www.vantiro.com/Page";
    QTest::newRow("blank in the query") << "http://www.vantiro.com/r?s=a b"
                                        << "http://www.vantiro.com/r?s=a%20b";
    QTest::newRow("ftp") << "ftp://files.example/"
                         << "";
    QTest::newRow("local file") << "file:///etc/passwd"
                                << "";
    QTest::newRow("no host") << "https:///path"
                             << "";
    // Has something in the place of a host, unlike the row above, so here it is the scheme that
    // gets the address refused.
    QTest::newRow("data") << "data://text/html,x"
                          << "";
    QTest::newRow("desktop file") << "file:///usr/share/applications/xterm.desktop"
                                  << "";
    // Words a browser would take as options: never handed over as they stand.
    QTest::newRow("option") << "--some-browser-option=value"
                            << "*";
    QTest::newRow("option as host") << "http://--new-tab/"
                                    << "*";
    QTest::newRow("single dash") << "-remote"
                                 << "*";
}

// Sends each address both ways, to a new window through the registered program and without one
// through openUrl, since the same refusals and the same spelling have to hold for both.
void TestSystemBrowser::browserArguments() {
    QFETCH(QString, address);
    QFETCH(QString, handedOver);

    QTemporaryDir data;
    // The word after %u shows whether the address is put in its place or merely appended.
    writeFile(data.filePath(QStringLiteral("applications/mybrowser.desktop")),
              "[Desktop Entry]\nType=Application\nExec=mybrowser --new %u --last\n");
    QList<QStringList> starts;
    QStringList opens;
    SystemBrowser::Environment environment;
    environment.defaultHtmlHandler = [] { return QStringLiteral("mybrowser.desktop"); };
    environment.dataDirs = [&] { return QStringList{data.path()}; };
    environment.startProgram = [&](const QString &program, const QStringList &arguments) {
        starts << (QStringList{program} + arguments);
        return true;
    };
    environment.openUrl = [&](const QUrl &url) {
        // The default form of toString() would turn %20 back into a blank and hide whether the URL
        // was encoded.
        opens << url.toString(QUrl::FullyEncoded);
        return true;
    };
    SystemBrowser browser(environment);
    browser.openAddress(address, true);
    browser.openAddress(address, false);
    QTRY_VERIFY(browser.isIdle());

    // Option-like words are refused as no URL, or handed over behind "http://".
    if (handedOver == QLatin1String("*") && starts.isEmpty() && opens.isEmpty())
        return;
    if (handedOver.isEmpty()) {
        QCOMPARE(starts, QList<QStringList>{});
        QCOMPARE(opens, QStringList{});
        return;
    }
    // One request may cause one start and the other one open. The sizes are checked before first()
    // is called, which needs a list that is not empty.
    QCOMPARE(starts.size(), 1);
    QCOMPARE(opens.size(), 1);
    // The address stands where the desktop entry's %u stands, the other words around it.
    const QStringList command = starts.first();
    // The program, --new, the address and --last make four words; an address split at a blank
    // would make more.
    QCOMPARE(command.size(), 4);
    QCOMPARE(command.at(0), QStringLiteral("mybrowser"));
    QCOMPARE(command.at(1), QStringLiteral("--new"));
    QCOMPARE(command.at(3), QStringLiteral("--last"));
    for (const QString &argument : {command.at(2), opens.first()}) {
        QVERIFY2(argument.startsWith(QLatin1String("http://")) ||
                     argument.startsWith(QLatin1String("https://")),
                 qPrintable(argument));
        if (handedOver != QLatin1String("*"))
            QCOMPARE(argument, handedOver);
    }
}

VANTIRO_TEST_CLASS(TestSystemBrowser)

#include "TestSystemBrowser.moc"
