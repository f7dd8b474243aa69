/*
 * Checks how a four-part version is turned into its dotted form, window caption and about line,
 * using fixed versions, and then that the version compiled into the program equals the one the
 * build passes in as a macro.
 */
#include "TestClass.h"

#include "core/ProgramVersion.h"

#include <QTest>

// The texts that show the program's version: each made from the one version of the build.
class TestProgramVersion : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void texts_data();
    void texts();
    void theBuildsVersion();
};

void TestProgramVersion::texts_data() {
    QTest::addColumn<ProgramVersion>("version");
    QTest::addColumn<QString>("dotted");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("aboutLine");
    // The first two parts, 0 and 1, form the "0.1" of caption and about line; the last two, 1 and
    // 301, appear only as the build, "1.301".
    QTest::newRow("0.1.1.301") << ProgramVersion{0, 1, 1, 301} << "0.1.1.301"
                               << "Vantiro Viewer (0.1 Beta)"
                               << "Version 0.1 (Build 1.301)";
    // Parts are whole numbers: 10 stays "10", and a zero in third place is still written.
    QTest::newRow("2.10.0.7") << ProgramVersion{2, 10, 0, 7} << "2.10.0.7"
                              << "Vantiro Viewer (2.10 Beta)"
                              << "Version 2.10 (Build 0.7)";
}

void TestProgramVersion::texts() {
    QFETCH(ProgramVersion, version);
    QFETCH(QString, dotted);
    QFETCH(QString, caption);
    QFETCH(QString, aboutLine);
    QCOMPARE(version.dotted(), dotted);
    QCOMPARE(version.caption(), caption);
    QCOMPARE(version.aboutLine(), aboutLine);
}

// The version the packages carry is the program's.
void TestProgramVersion::theBuildsVersion() {
    QCOMPARE(ProgramVersion::ofBuild().dotted(), QStringLiteral(VANTIRO_PROJECT_VERSION));
}

VANTIRO_TEST_CLASS(TestProgramVersion)

#include "TestProgramVersion.moc"
