#include "ShellTests.h"
#include "TestClass.h"

#include "shell/AutostartEntry.h"

#include <QTemporaryDir>
#include <QTest>

// The user's autostart entry: the file the check box writes and removes, and how its Exec line
// names the program.
class TestAutostartEntry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writtenAndRemoved();
    void switchedOffInTheDesktop_data();
    void switchedOffInTheDesktop();
    void quotedArgument_data();
    void quotedArgument();
    void unwritableFolderIsReported();
};

void TestAutostartEntry::writtenAndRemoved() {
    QTemporaryDir home;
    const AutostartEntry entry(home.filePath(QStringLiteral("config/autostart")));
    QCOMPARE(entry.filePath(),
             home.filePath(QStringLiteral("config/autostart/com.vantiro.Viewer.desktop")));
    QVERIFY(!entry.isEnabled());

    QCOMPARE(entry.enable(QStringLiteral("/opt/Vantiro Viewer/vantiro-viewer")), QString());
    QVERIFY(entry.isEnabled());
    QFile file(entry.filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    for (const char *line : {"[Desktop Entry]\n", "\nType=Application\n", "\nName=Vantiro Viewer\n",
                             "\nTryExec=/opt/Vantiro Viewer/vantiro-viewer\n",
                             "\nExec=\"/opt/Vantiro Viewer/vantiro-viewer\" /autorun\n",
                             "\nX-GNOME-Autostart-Delay=5\n", "\nX-KDE-autostart-after=panel\n",
                             "\nX-LXQt-Need-Tray=true\n", "\nIcon=com.vantiro.Viewer\n"})
        QVERIFY2(text.contains(line), line);

    QCOMPARE(entry.disable(), QString());
    QVERIFY(!QFile::exists(entry.filePath()));
    QVERIFY(!entry.isEnabled());
    QCOMPARE(entry.disable(), QString());
}

void TestAutostartEntry::switchedOffInTheDesktop_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("Hidden") << QByteArray("Hidden=true\n");
    QTest::newRow("GNOME") << QByteArray("X-GNOME-Autostart-enabled=false\n");
}

void TestAutostartEntry::switchedOffInTheDesktop() {
    QFETCH(QByteArray, line);
    QTemporaryDir home;
    const AutostartEntry entry(home.path());
    writeFile(entry.filePath(), "[Desktop Entry]\nType=Application\nExec=x\n" + line);
    QVERIFY(!entry.isEnabled());
}

void TestAutostartEntry::quotedArgument_data() {
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("plain") << QStringLiteral("/usr/bin/vantiro-viewer")
                           << QStringLiteral("/usr/bin/vantiro-viewer");
    QTest::newRow("blank") << QStringLiteral("/home/a b/v") << QStringLiteral("\"/home/a b/v\"");
    QTest::newRow("dollar and quote")
        << QStringLiteral("/x/$HOME\"/v") << QStringLiteral("\"/x/\\\\$HOME\\\\\"/v\"");
    QTest::newRow("backslash") << QStringLiteral("/x\\y") << QStringLiteral("\"/x\\\\\\\\y\"");
}

void TestAutostartEntry::quotedArgument() {
    QFETCH(QString, argument);
    QFETCH(QString, quoted);
    QCOMPARE(AutostartEntry::quotedArgument(argument), quoted);
}

void TestAutostartEntry::unwritableFolderIsReported() {
    QTemporaryDir home;
    // A file where the folder should be.
    writeFile(home.filePath(QStringLiteral("autostart")), "not a folder");
    const AutostartEntry entry(home.filePath(QStringLiteral("autostart")));
    QVERIFY(!entry.enable(QStringLiteral("/usr/bin/vantiro-viewer")).isEmpty());
    QVERIFY(!entry.isEnabled());
}

VANTIRO_TEST_CLASS(TestAutostartEntry)

#include "TestAutostartEntry.moc"
