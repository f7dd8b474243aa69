/*
 * Builds the dialog afresh in each test that needs it and finds its labels and buttons by object
 * name, so renaming one of those objects breaks a test even when the box looks the same. The two
 * system lines are checked without a dialog: static functions turn the raw text of a meminfo or
 * cpuinfo file into one line, and the _data methods supply that text, so the results do not depend
 * on the machine. Qt Test calls a _data method first and then the test of the same name once for
 * each of its rows.
 */
#include "TestClass.h"

#include "shell/AboutBox.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

// The About box: its texts, its buttons, and the system lines it reads from /proc.
class TestAboutBox : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void texts();
    void buttons();
    void pictureHasAnAccessibleName();
    void memoryLine_data();
    void memoryLine();
    void processorLine_data();
    void processorLine();
};

void TestAboutBox::texts() {
    AboutBox box;
    QCOMPARE(box.windowTitle(), QStringLiteral("About Vantiro Viewer"));
    auto *appName = box.findChild<QLabel *>(QStringLiteral("AppName"));
    QCOMPARE(appName->text(), QStringLiteral("Vantiro Viewer"));
    QCOMPARE(appName->font().pointSize(), 16);

    const QStringList parts = QStringLiteral(VANTIRO_PROJECT_VERSION).split(QLatin1Char('.'));
    QCOMPARE(
        box.findChild<QLabel *>(QStringLiteral("VersionLine"))->text(),
        QStringLiteral("Version %1.%2 (Build %3.%4)").arg(parts[0], parts[1], parts[2], parts[3]));

    // The double blanks, the line feeds and the blank before the last line feed all count in this
    // comparison.
    QCOMPARE(box.findChild<QLabel *>(QStringLiteral("Description"))->text(),
             QStringLiteral("The Vantiro Viewer allows you to view your General Summary report "
                            "from a simple interface.  More reports and features will be added in "
                            "future releases.\n\nIt is still in development, so please let us "
                            "know of any bugs or if you have suggestions. \n"));
    QVERIFY(box.findChild<QLabel *>(QStringLiteral("Notice"))->text().contains(u"Vantiro"));
    QVERIFY(!box.findChild<QLabel *>(QStringLiteral("Icon"))->pixmap().isNull());
    const QString system = box.findChild<QLabel *>(QStringLiteral("SystemInfo"))->text();
    QVERIFY2(system.contains(u"Available memory: ") && system.contains(u"Processors: "),
             qPrintable(system));
}

void TestAboutBox::buttons() {
    AboutBox box;
    QSignalSpy company(&box, &AboutBox::companyInfoClicked);
    box.show();
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // Two pixels of slack cover the rounding when an odd width or height is halved.
    QVERIFY((box.frameGeometry().center() - work.center()).manhattanLength() <= 2);

    auto *companyButton = box.findChild<QPushButton *>(QStringLiteral("CompanyInfoButton"));
    QCOMPARE(companyButton->text(), QStringLiteral("Company Info"));
    // This click is announced by the signal and leaves the box open, unlike the click on OK below.
    QTest::mouseClick(companyButton, Qt::LeftButton);
    QCOMPARE(company.size(), 1);
    QVERIFY(box.isVisible());

    auto *ok = box.findChild<QPushButton *>(QStringLiteral("OkButton"));
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(!box.isVisible());
    QCOMPARE(box.result(), int(QDialog::Accepted));
}

// The program's picture, which has no text of its own, has a name for a screen reader.
void TestAboutBox::pictureHasAnAccessibleName() {
    AboutBox about;
    QCOMPARE(about.findChild<QLabel *>(QStringLiteral("Icon"))->accessibleName(),
             QStringLiteral("Program icon"));
}

void TestAboutBox::memoryLine_data() {
    QTest::addColumn<QByteArray>("meminfo");
    QTest::addColumn<QString>("line");
    // 23977860 kB divided by 1024 is 23415.9, and the fraction is dropped, not rounded up. MemFree
    // would have given 23144.
    QTest::newRow("linux") << QByteArray(
                                  "MemTotal:       24683536 kB\nMemFree:        23699904 kB\n"
                                  "MemAvailable:   23977860 kB\nBuffers: 5316 kB\n")
                           << "Available memory: 23415 MB";
    // MemTotal does not stand in for a missing MemAvailable; the line is empty instead.
    QTest::newRow("no figure") << QByteArray("MemTotal: 1024 kB\n") << QString();
    QTest::newRow("unreadable") << QByteArray() << QString();
}

void TestAboutBox::memoryLine() {
    QFETCH(QByteArray, meminfo);
    QFETCH(QString, line);
    QCOMPARE(AboutBox::memoryLine(meminfo), line);
}

void TestAboutBox::processorLine_data() {
    QTest::addColumn<QByteArray>("cpuinfo");
    QTest::addColumn<QString>("line");
    // Two processor entries make the count 2, and the two blanks inside the model name become one.
    QTest::newRow("x86") << QByteArray("processor\t: 0\nmodel name\t: Intel(R) Xeon(R)  Processor\n"
                                       "\nprocessor\t: 1\nmodel name\t: Intel(R) Xeon(R)  "
                                       "Processor\n")
                         << "Processors: 2 x Intel(R) Xeon(R) Processor";
    // The one processor entry counts, not the 4 passed in; just the name falls back to the given
    // arm64.
    QTest::newRow("no model") << QByteArray("processor\t: 0\nBogoMIPS\t: 50.00\n")
                              << "Processors: 1 x arm64";
    // With no text at all, both the count and the name come from the caller.
    QTest::newRow("nothing") << QByteArray() << "Processors: 4 x arm64";
}

void TestAboutBox::processorLine() {
    QFETCH(QByteArray, cpuinfo);
    QFETCH(QString, line);
    QCOMPARE(AboutBox::processorLine(cpuinfo, 4, QStringLiteral("arm64")), line);
}

VANTIRO_TEST_CLASS(TestAboutBox)

#include "TestAboutBox.moc"
