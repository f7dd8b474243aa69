/*
 * Checks an autostart entry both as text and by use. Some tests read the written file or write one
 * themselves to see how it is judged; the central one has GLib parse the entry and launch a small
 * shell script through it, which records the arguments it got. Data flows from a folder name in
 * the table to the script's path, into the entry, through GLib and back out of the recorded file.
 * Each test works in a temporary folder of its own, so the user's real autostart folder is not
 * touched. An empty string from enable() or disable() means success, any other text is the reason
 * for failure.
 */
#include "ShellTests.h"
#include "TestClass.h"

#include "shell/AutostartEntry.h"

#include <QTemporaryDir>
#include <QTest>

#include <gio/gdesktopappinfo.h>
#include <sys/stat.h>

namespace {

// A program that writes the arguments it was started with, NUL-separated, to argv.out in
// outputFolder (its own name first).
void writeRecordingProgram(const QString &path, const QString &outputFolder) {
    // printf repeats its format for each argument, so each one ends in a NUL and blanks or line
    // feeds inside it stay readable. The output is written under another name and then renamed, so
    // whoever waits for argv.out finds it complete. outputFolder stands in single quotes in the
    // script and must not hold one itself.
    writeFile(path, "#!/bin/sh\nout='" + QFile::encodeName(outputFolder) +
                        "/argv.out'\nprintf '%s\\0' \"$0\" \"$@\" > \"$out.part\" && "
                        "mv \"$out.part\" \"$out\"\n");
    // GLib launches the script directly, which needs the execute permission.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0755), 0);
}

// The keys of the entry's [Desktop Entry] group as GLib reads them; empty when it refuses the
// file.
QStringList keysAsGLibReadsThem(const QString &entryPath) {
    GKeyFile *file = g_key_file_new();
    QStringList keys;
    if (g_key_file_load_from_file(file, QFile::encodeName(entryPath).constData(), G_KEY_FILE_NONE,
                                  nullptr)) {
        gsize count = 0;
        gchar **groups = g_key_file_get_groups(file, &count);
        gchar **names = g_key_file_get_keys(file, G_KEY_FILE_DESKTOP_GROUP, nullptr, nullptr);
        // A file with a second group gives an empty list, so text that opens a group of its own is
        // noticed too. names is null when the group is missing, and g_strfreev accepts that.
        for (gchar **name = names; count == 1 && name && *name; ++name)
            keys << QString::fromUtf8(*name);
        g_strfreev(names);
        g_strfreev(groups);
    }
    g_key_file_free(file);
    return keys;
}

} // namespace

// The user's autostart entry: the file the check box writes and removes, and how its Exec line
// names the program.
class TestAutostartEntry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writtenAndRemoved();
    void switchedOffInTheDesktop_data();
    void switchedOffInTheDesktop();
    void startedByTheDesktop_data();
    void startedByTheDesktop();
    void unsafePathIsRefused_data();
    void unsafePathIsRefused();
    void unwritableFolderIsReported();
};

void TestAutostartEntry::writtenAndRemoved() {
    QTemporaryDir home;
    // Neither config nor autostart exists yet; enable() has to make both.
    const AutostartEntry entry(home.filePath(QStringLiteral("config/autostart")));
    QCOMPARE(entry.filePath(),
             home.filePath(QStringLiteral("config/autostart/com.vantiro.Viewer.desktop")));
    QVERIFY(!entry.isEnabled());

    QCOMPARE(entry.enable(QStringLiteral("/opt/Vantiro Viewer/vantiro-viewer")), QString());
    QVERIFY(entry.isEnabled());
    QFile file(entry.filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The line feed in front ties each key to the start of a line; without it, a search for Exec=
    // could also match inside TryExec=. The path is quoted in Exec, where a blank would split it
    // into two arguments, but not in TryExec, which holds just a path.
    for (const char *line : {"[Desktop Entry]\n", "\nType=Application\n", "\nName=Vantiro Viewer\n",
                             "\nTryExec=/opt/Vantiro Viewer/vantiro-viewer\n",
                             "\nExec=\"/opt/Vantiro Viewer/vantiro-viewer\" /autorun\n",
                             "\nX-GNOME-Autostart-Delay=5\n", "\nX-KDE-autostart-after=panel\n",
                             "\nX-LXQt-Need-Tray=true\n", "\nIcon=com.vantiro.Viewer\n"})
        QVERIFY2(text.contains(line), line);

    QCOMPARE(entry.disable(), QString());
    QVERIFY(!QFile::exists(entry.filePath()));
    QVERIFY(!entry.isEnabled());
    // Removing an entry that is already gone counts as success.
    QCOMPARE(entry.disable(), QString());
}

void TestAutostartEntry::switchedOffInTheDesktop_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("Hidden") << QByteArray("Hidden=true\n");
    QTest::newRow("GNOME") << QByteArray("X-GNOME-Autostart-enabled=false\n");
}

// The file is there in both rows, so its mere existence is not enough for isEnabled(): either key
// alone switches the entry off.
void TestAutostartEntry::switchedOffInTheDesktop() {
    QFETCH(QByteArray, line);
    QTemporaryDir home;
    const AutostartEntry entry(home.path());
    writeFile(entry.filePath(), "[Desktop Entry]\nType=Application\nExec=x\n" + line);
    QVERIFY(!entry.isEnabled());
}

void TestAutostartEntry::startedByTheDesktop_data() {
    QTest::addColumn<QString>("folder"); // where the program is, under a temporary folder
    QTest::newRow("plain") << QStringLiteral("bin");
    QTest::newRow("blank") << QStringLiteral("Vantiro Viewer");
    QTest::newRow("double quotes") << QStringLiteral("say \"hi\"");
    QTest::newRow("single quote") << QStringLiteral("it's");
    // A shell would expand each of these words, so the path arrives unchanged only if none does.
    QTest::newRow("shell words") << QStringLiteral("$HOME `id` $(id)");
    QTest::newRow("backslashes") << QStringLiteral("back\\slash\\\\two\\");
    // Here a backslash is followed by a plain letter, as in \n or \s. Unless the backslash itself
    // is escaped, a reader of the entry turns the pair into a line feed or a blank.
    QTest::newRow("escape look-alikes") << QStringLiteral("a\\nb\\s\\t");
    // Written raw, this name would put an Exec line of its own into the entry.
    QTest::newRow("line feed") << QStringLiteral("line\nExec=/bin/false\nfeed");
    QTest::newRow("tab") << QStringLiteral("tab\there");
    QTest::newRow("carriage return") << QStringLiteral("carriage\rreturn");
    QTest::newRow("shell punctuation") << QStringLiteral("a;b&c|d<e>f~g*h?i#j(k)l=m");
    QTest::newRow("unicode") << QStringLiteral("Ünïcödé ✓");
    QTest::newRow("trailing blank") << QStringLiteral("ends in a blank ");
}

// The entry as a desktop reads and runs it: GLib's reader (which GNOME's session uses) accepts
// it, finds no key it did not write, and starts the program at that path with /autorun.
void TestAutostartEntry::startedByTheDesktop() {
    QFETCH(QString, folder);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString program = home.filePath(folder) + QStringLiteral("/vantiro-viewer");
    // The output goes to the temporary folder itself, not below the oddly named one, so the quotes
    // in folder names do not reach the script's text.
    writeRecordingProgram(program, home.path());
    const AutostartEntry entry(home.filePath(QStringLiteral("autostart")));
    QCOMPARE(entry.enable(program), QString());
    QVERIFY(entry.isEnabled());

    // The order counts as well, so a new key in the entry has to be added here at its place.
    QCOMPARE(keysAsGLibReadsThem(entry.filePath()),
             QStringList({"Type", "Name", "Comment", "TryExec", "Exec", "Icon", "Terminal",
                          "NoDisplay", "StartupNotify", "X-GNOME-Autostart-enabled",
                          "X-GNOME-Autostart-Delay", "X-KDE-autostart-after", "X-LXQt-Need-Tray"}));
    // GLib refuses an entry whose TryExec does not name an executable file.
    GDesktopAppInfo *info =
        g_desktop_app_info_new_from_filename(QFile::encodeName(entry.filePath()).constData());
    QVERIFY2(info, "GLib does not accept the entry");
    GError *error = nullptr;
    const bool launched = g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &error);
    // The message is copied and both GLib objects are released before the check, because a failed
    // QVERIFY2 returns from the method at once.
    const QString why = error ? QString::fromUtf8(error->message) : QString();
    g_clear_error(&error);
    g_object_unref(info);
    QVERIFY2(launched, qPrintable(why));

    const QString out = home.filePath(QStringLiteral("argv.out"));
    // The launch returns without waiting for the program, so its output has to be waited for.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), 10000);
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The first item is the path the script was started by, the second its single argument. An
    // extra or split argument would add another NUL-ended item.
    QCOMPARE(file.readAll(), QFile::encodeName(program) + '\0' + "/autorun" + '\0');
}

void TestAutostartEntry::unsafePathIsRefused_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("reason");
    // The literal is cut in two because a hex escape takes every hex digit that follows: "\x01b"
    // would be the one character 0x1b. The reason gives the code in four digits, here U+0001.
    QTest::newRow("start of heading")
        << QStringLiteral("/opt/a\x01"
                          "b/vantiro-viewer")
        << QStringLiteral("the program's path holds the control character U+0001, which a "
                          "desktop entry cannot hold");
    QTest::newRow("escape") << QStringLiteral("/opt/\x1b[31m/vantiro-viewer")
                            << QStringLiteral(
                                   "the program's path holds the control character U+001b, which a "
                                   "desktop entry cannot hold");
    QTest::newRow("delete") << QStringLiteral("/opt/a\x7f/vantiro-viewer")
                            << QStringLiteral(
                                   "the program's path holds the control character U+007f, which a "
                                   "desktop entry cannot hold");
    QTest::newRow("percent") << QStringLiteral("/opt/100% sure/vantiro-viewer")
                             << QStringLiteral("the program's path holds a %, with which "
                                               "GNOME's desktop would not start it");
    // %f is a field code in an Exec line, to be replaced by a file name; it is refused with the
    // same reason as a lone %.
    QTest::newRow("field code") << QStringLiteral("/opt/%f/vantiro-viewer")
                                << QStringLiteral("the program's path holds a %, with which "
                                                  "GNOME's desktop would not start it");
    QTest::newRow("relative") << QStringLiteral("bin/vantiro-viewer")
                              << QStringLiteral("the program's path bin/vantiro-viewer is not "
                                                "absolute");
}

// Such a path is refused with the reason, which the window shows after "The autostart entry
// … could not be written:", and no entry is written.
void TestAutostartEntry::unsafePathIsRefused() {
    QFETCH(QString, program);
    QFETCH(QString, reason);
    QTemporaryDir home;
    const AutostartEntry entry(home.filePath(QStringLiteral("autostart")));
    QCOMPARE(entry.enable(program), reason);
    // The refusal must leave no file behind, not even a partial one.
    QVERIFY(!QFile::exists(entry.filePath()));
    QVERIFY(!entry.isEnabled());
}

void TestAutostartEntry::unwritableFolderIsReported() {
    QTemporaryDir home;
    // A file where the folder should be.
    writeFile(home.filePath(QStringLiteral("autostart")), "not a folder");
    const AutostartEntry entry(home.filePath(QStringLiteral("autostart")));
    // Just the presence of a reason is checked here, not its wording. A plain file in the way
    // makes this fail for root as well, whom folder permissions would not stop.
    QVERIFY(!entry.enable(QStringLiteral("/usr/bin/vantiro-viewer")).isEmpty());
    QVERIFY(!entry.isEnabled());
}

VANTIRO_TEST_CLASS(TestAutostartEntry)

#include "TestAutostartEntry.moc"
