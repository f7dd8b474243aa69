#include "MainFormFixture.h"
#include "SampleReport.h"
#include "TestClass.h"
#include "UnwritablePath.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>

namespace {

QByteArray reportFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// File > Export Report...: the whole report as a CSV file where the user says, written as a
// whole or not at all, with a box when it cannot be written.
class TestExportCommand : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void exportFromTheMainWindow();
    void exportIntoUnwritableFolder();
    void cancelledExportWritesNothing();
};

void TestExportCommand::exportFromTheMainWindow() {
    MainFormFixture f;
    TMainForm &window = f.create();
    auto *exportAction = window.findChild<QAction *>(QStringLiteral("ExportReportAction"));
    QCOMPARE(exportAction->text(), QStringLiteral("&Export Report..."));
    QVERIFY(!exportAction->isEnabled()); // no report yet
    SampleReport::build(window.TreeViewForm());
    QVERIFY(exportAction->isEnabled());

    // An old file of that name is replaced as a whole.
    const QString path = f.folder.filePath(QStringLiteral("report.csv"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(4096, 'x'));
    old.close();
    f.dialogs.saveAnswers << path;
    exportAction->trigger();
    QCOMPARE(f.dialogs.boxes.size(), 1);
    QCOMPARE(f.dialogs.boxes[0].kind, QStringLiteral("save"));
    QCOMPARE(f.dialogs.boxes[0].caption, QStringLiteral("Export Report"));
    QVERIFY(f.dialogs.boxes[0].text.endsWith(QLatin1String("/General Summary.csv")));
    QCOMPARE(reportFile(path), SampleReport::csv());

    // The next export starts in the folder of the last.
    exportAction->trigger();
    QCOMPARE(f.dialogs.boxes[1].text, f.folder.path() + QStringLiteral("/General Summary.csv"));
}

void TestExportCommand::exportIntoUnwritableFolder() {
    MainFormFixture f;
    TMainForm &window = f.create();
    SampleReport::build(window.TreeViewForm());
    const QString folder = f.folder.filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/report.csv");
    {
        UnwritablePath locked(folder);
        if (!locked.error().isEmpty())
            QSKIP(qPrintable(locked.error()));
        f.dialogs.saveAnswers << path;
        window.findChild<QAction *>(QStringLiteral("ExportReportAction"))->trigger();
        QCOMPARE(f.dialogs.boxes.size(), 2);
        QCOMPARE(f.dialogs.boxes[1].kind, QStringLiteral("warning"));
        QVERIFY2(f.dialogs.boxes[1].text.startsWith(
                     QStringLiteral("The report could not be written to %1: ").arg(path)),
                 qPrintable(f.dialogs.boxes[1].text));
    }
    // Nothing was left behind, not even a part of the file.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

void TestExportCommand::cancelledExportWritesNothing() {
    MainFormFixture f;
    TMainForm &window = f.create();
    SampleReport::build(window.TreeViewForm());
    window.findChild<QAction *>(QStringLiteral("ExportReportAction"))->trigger();
    QCOMPARE(f.dialogs.boxes.size(), 1);
    QCOMPARE(QDir(f.folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

VANTIRO_TEST_CLASS(TestExportCommand)

#include "TestExportCommand.moc"
