/*
 * Loads a sample report over a settings file of known content, then checks which sites are
 * expanded, what bytes the file holds and whether it was written at all. Each data row names the
 * report, the file before, the expanded positions and the file after. init() points the settings
 * at a fresh directory, and the test puts the file there before the loader reads it. The inode
 * tells a rewrite with equal bytes from no write.
 */
#include "ReportTests.h"
#include "TestClass.h"

#include "report/ReportLoader.h"
#include "report/ReportTreeModel.h"
#include "report/TTreeViewForm.h"
#include "response/XmlDocument.h"
#include "settings/IniSettings.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sys/stat.h>

namespace {

// Gives 0 when stat fails, for instance because the path does not exist.
ino_t inodeOf(const QString &path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

// A first load restores every site's expansion from the settings file and writes back only
// what changes: flags that already hold the value leave the file as it was.
class TestLoadSettingsFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void writesOnlyWhatChanges_data();
    void writesOnlyWhatChanges();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    // Declared before m_form and so destroyed after it, since the form is built on these settings.
    IniSettings m_settings;
    std::unique_ptr<TTreeViewForm> m_form;
};

void TestLoadSettingsFile::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath("vantiro.ini");
    m_settings.setIniFile(m_path);
    // QFAIL returns from the lambda only: the test is marked as failed, but the load that caused
    // the message runs on.
    m_form = std::make_unique<TTreeViewForm>(m_settings, [](const QString &message) {
        QFAIL(qPrintable("unexpected error report: " + message));
    });
}

void TestLoadSettingsFile::cleanup() {
    m_form.reset();
    m_dir.reset();
}

void TestLoadSettingsFile::writesOnlyWhatChanges_data() {
    QTest::addColumn<QString>("report");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QList<int>>("expanded");
    QTest::addColumn<QByteArray>("after");

    // Gamma has no section here: it stays collapsed, and the load must not add a flag for it.
    const QByteArray asLeft = "[Site.Alpha]\nexpanded=0\n[Site.Beta]\nexpanded=1\n";
    // The odd case in Beta's section and key must be matched when reading and left alone, as
    // writing them anew in the usual case would change the bytes.
    const QByteArray allExpanded =
        "[Site.Alpha]\nexpanded=1\n[site.beta]\nEXPANDED=1\n[Site.Gamma]\nexpanded=1\n";
    QTest::newRow("flags as the tree left them")
        << "three-sites.xml" << asLeft << QList<int>{1} << asLeft;
    QTest::newRow("every site expanded")
        << "three-sites.xml" << allExpanded << QList<int>{0, 1, 2} << allExpanded;
    // 2 counts as expanded but is not the stored form of true, so this row expects a write.
    QTest::newRow("a flag stored as 2 is stored as 1")
        << "three-sites.xml" << QByteArray("[Site.Beta]\nexpanded=2\n") << QList<int>{1}
        << QByteArray("[Site.Beta]\nexpanded=1\n");
    QTest::newRow("single site stored expanded")
        << "single-site.xml" << QByteArray("[Site.My Site!]\nexpanded=1\n") << QList<int>{0}
        << QByteArray("[Site.My Site!]\nexpanded=1\n");
    // A lone site is expanded against its stored 0, and the new state is written back.
    QTest::newRow("single site stored collapsed")
        << "single-site.xml" << QByteArray("[Site.My Site!]\nexpanded=0\n") << QList<int>{0}
        << QByteArray("[Site.My Site!]\nexpanded=1\n");
}

void TestLoadSettingsFile::writesOnlyWhatChanges() {
    QFETCH(QString, report);
    QFETCH(QByteArray, before);
    QFETCH(QList<int>, expanded);
    QFETCH(QByteArray, after);
    {
        // The block closes the file, which flushes the bytes before the inode is taken and the
        // loader reads them.
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    const ino_t inodeBefore = inodeOf(m_path);

    XmlDocument document;
    document.load(reportSample(report));
    int reportCount = 0;
    ReportLoader(*m_form, m_settings).load(document, reportCount, false);

    QList<int> expandedNow;
    for (int site = 0; site < m_form->model()->rowCount(); ++site) {
        if (m_form->isExpanded(m_form->model()->index(site, 0)))
            expandedNow << site;
    }
    QCOMPARE(expandedNow, expanded);
    QCOMPARE(fileBytes(m_path), after);
    // Every write makes a new file; one that was not written keeps its inode.
    QCOMPARE(inodeOf(m_path) == inodeBefore, after == before);
}

VANTIRO_TEST_CLASS(TestLoadSettingsFile)

#include "TestLoadSettingsFile.moc"
