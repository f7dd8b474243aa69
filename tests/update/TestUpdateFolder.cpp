/*
 * Checks how an address becomes the name of a temporary file, and that this file can be written
 * and removed in the program's folder. Each row goes through fileNameOf(); a name that is accepted
 * then goes through tempFileFor(), a real write and removeTempFiles().
 */
#include "TestClass.h"

#include "update/UpdateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// Where an update's files are fetched to: whatever the address, the temporary file is a plain
// file directly inside the program's folder, or the address is refused (an empty name).
class TestUpdateFolder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void temporaryFileStaysInTheFolder_data();
    void temporaryFileStaysInTheFolder();
};

void TestUpdateFolder::temporaryFileStaysInTheFolder_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("name"); // empty: refused
    QTest::newRow("plain") << "http://h/v01/setup.bin"
                           << "setup.bin";
    // Qt takes a path that starts with a colon for a resource inside the program. Behind the
    // folder's path the same name is an ordinary file.
    QTest::newRow("colon first") << "http://h/:setup.bin"
                                 << ":setup.bin";
    QTest::newRow("encoded colon first") << "http://h/%3Asetup.bin"
                                         << ":setup.bin";
    QTest::newRow("colon slash") << "http://h/:/setup.bin"
                                 << "setup.bin";
    // Decoded first and split afterwards: a%2Fb.bin becomes a/b.bin, and the last part, b.bin, is
    // the name.
    QTest::newRow("encoded slash") << "http://h/a%2Fb.bin"
                                   << "b.bin";
    QTest::newRow("dot dot") << "http://h/v01/.."
                             << "";
    // Decodes to two dots, which would name the parent folder, so it is refused like the plain
    // form above.
    QTest::newRow("encoded dot dot") << "http://h/v01/%2E%2E"
                                     << "";
    QTest::newRow("tilde") << "http://h/~"
                           << "~";
    QTest::newRow("blank and percent") << "http://h/a%20b%25.txt"
                                       << "a b%.txt";
    QTest::newRow("no name") << "http://h/v01/"
                             << "";
}

void TestUpdateFolder::temporaryFileStaysInTheFolder() {
    QFETCH(QString, address);
    QFETCH(QString, name);
    QTemporaryDir programFolder;
    QVERIFY(programFolder.isValid());
    // Takes the path of the program, which need not exist here; the files go into the folder that
    // holds it.
    const UpdateFolder folder(programFolder.filePath(QStringLiteral("vantiro-viewer")));

    QCOMPARE(UpdateFolder::fileNameOf(address), name);
    if (name.isEmpty())
        return;
    const QString temporary = folder.tempFileFor(name);
    QCOMPARE(temporary, programFolder.path() + u'/' + name + QStringLiteral(".uTMP"));

    // Written through Qt as the download is: it lands in the folder as a plain file.
    QFile file(temporary);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    QVERIFY(file.write("bytes") == 5);
    file.close();
    // Hidden files are listed too, so a stray one would be noticed.
    QCOMPARE(QDir(programFolder.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{name + QStringLiteral(".uTMP")});
    folder.removeTempFiles();
    QVERIFY(QDir(programFolder.path()).isEmpty());
}

VANTIRO_TEST_CLASS(TestUpdateFolder)

#include "TestUpdateFolder.moc"
