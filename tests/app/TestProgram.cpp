#include "LoopbackHttpServer.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The real executable, started as a user would start it (offscreen, no tray host).
class TestProgram : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void informationSwitches_data();
    void informationSwitches();
    void secondCopyEndsAtOnce();

private:
    // A process of the program in the test's own folder and user session.
    std::unique_ptr<QProcess> start(const QStringList &arguments);

    std::unique_ptr<QTemporaryDir> m_folder;
    LoopbackHttpServer m_service;
};

void TestProgram::init() {
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    QDir(m_folder->path()).mkdir(QStringLiteral("runtime"));
    QFile::setPermissions(m_folder->filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A copy beside which the program keeps its settings file.
    QVERIFY(QFile::copy(QStringLiteral(VANTIRO_VIEWER_PATH),
                        m_folder->filePath(QStringLiteral("vantiro-viewer"))));
}

std::unique_ptr<QProcess> TestProgram::start(const QStringList &arguments) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                       m_folder->filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("VANTIRO_BASE_URL"), m_service.url("").toString());
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + m_folder->filePath(QStringLiteral("no-bus")));
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(m_folder->path());
    process->start(m_folder->filePath(QStringLiteral("vantiro-viewer")), arguments);
    return process;
}

void TestProgram::informationSwitches_data() {
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QByteArray>("output");
    QTest::newRow("version") << "--version" << QByteArray("Vantiro Viewer 0.1.1.301\n");
    QTest::newRow("help") << "--help" << QByteArray("Usage: vantiro-viewer [options]\n");
}

void TestProgram::informationSwitches() {
    QFETCH(QString, argument);
    QFETCH(QByteArray, output);
    const auto program = start({argument});

    QVERIFY(program->waitForFinished(10000));

    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
    QVERIFY2(program->readAllStandardOutput().startsWith(output), qPrintable(argument));
    QVERIFY(!QFile::exists(m_folder->filePath(QStringLiteral("vantiro.ini"))));
}

void TestProgram::secondCopyEndsAtOnce() {
    const auto first = start({});
    QVERIFY(first->waitForStarted());
    // The first copy holds the lock once its single-instance server listens.
    QTRY_VERIFY_WITH_TIMEOUT(!QDir(m_folder->filePath(QStringLiteral("runtime")))
                                  .entryList(QDir::Files | QDir::System)
                                  .isEmpty(),
                             10000);

    const auto second = start({QStringLiteral("/minimized")});
    QVERIFY(second->waitForFinished(10000));

    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(first->state(), QProcess::Running);
    QVERIFY(m_service.requests.isEmpty());
    first->terminate();
    QVERIFY(first->waitForFinished(10000));
}

int runTestProgram(int argc, char **argv) {
    TestProgram test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestProgram.moc"
