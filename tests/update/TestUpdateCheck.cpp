/*
 * Drives complete update checks through UpgraderFixture and compares what they leave behind:
 * boxes, requests, files and timer state. A test prepares the server's reply, starts a check with
 * CheckUpdate() for the user or through the automatic timer's slot, and lets the event loop run
 * until isBusy() is false. The timer's slot is called directly, so the tests read the intervals
 * instead of waiting for them. The keys are made once in initTestCase() and shared, while each
 * test run builds its own fixture, so request counts start at zero there but add up over several
 * checks within one test.
 */
#include "MinisignKeys.h"
#include "TestClass.h"
#include "UnwritablePath.h"
#include "UpgraderFixture.h"

#include <QTest>

#include <memory>
#include <optional>

// The update check against a loopback server: which boxes each outcome shows, for the user's
// check and the automatic one; when automatic checks run and repeat; a system-wide install.
class TestUpdateCheck : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void whatIsShown_data();
    void whatIsShown();
    void question_data();
    void question();
    void noUpdate_data();
    void noUpdate();
    void checkWhileBusyStartsNothing();
    void automaticChecking();
    void stopAtTheProgramsEnd();
    void hostUnreachableRepeatsAutomaticChecks_data();
    void hostUnreachableRepeatsAutomaticChecks();
    void systemWideInstallUsesThePackageManager_data();
    void systemWideInstallUsesThePackageManager();

private:
    std::unique_ptr<MinisignKeys> m_keys;
};

// A skip in initTestCase() makes Qt Test skip the test functions of the whole class, so they can
// rely on m_keys being valid.
void TestUpdateCheck::initTestCase() {
    m_keys = std::make_unique<MinisignKeys>();
    if (!m_keys->isValid())
        QSKIP(qPrintable(m_keys->error()));
}

void TestUpdateCheck::whatIsShown_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("messages");
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<QStringList>("shown");

    // One situation with the boxes expected for an automatic check with set 9 and for the user's
    // check with set 59. The situation text also selects the setup in whatIsShown(), so both
    // places have to use the same wording.
    struct Row {
        const char *situation;
        QStringList automatic9;
        QStringList manual59;
    };
    const QList<Row> rows{
        {"newer version", {AskNoNotes}, {AskNoNotes}},
        {"no newer version", {}, {NoUpdate}},
        {"information file not found", {}, {MissingInfo}},
        // An automatic check that cannot reach the service says nothing and tries again.
        {"host unreachable", {}, {HostUnreachable}},
        {"connection lost", {}, {ConnectionLost}},
        {"a listed file fails",
         {AskNoNotes, skipQuestion(ProgramName, 404)},
         {AskNoNotes, skipQuestion(ProgramName, 404)}},
    };
    // Each entry becomes two rows, so the six entries give twelve; the three rows after the loop
    // cover automatic checks with set 59.
    for (const Row &row : rows) {
        QTest::addRow("%s, automatic, set 9", row.situation)
            << row.situation << 9 << true << row.automatic9;
        QTest::addRow("%s, user, set 59", row.situation)
            << row.situation << 59 << false << row.manual59;
    }
    // An automatic check after a manual one has set 59, and still says nothing of no update.
    QTest::newRow("no newer version, automatic, set 59")
        << "no newer version" << 59 << true << QStringList{};
    // Unlike the two rows around it, this one does show a box: with set 59 a missing information
    // file is reported even by an automatic check, while set 9 keeps it quiet.
    QTest::newRow("information file not found, automatic, set 59")
        << "information file not found" << 59 << true << QStringList{MissingInfo};
    QTest::newRow("connection lost, automatic, set 59")
        << "connection lost" << 59 << true << QStringList{};
}

void TestUpdateCheck::whatIsShown() {
    QFETCH(QString, situation);
    QFETCH(int, messages);
    QFETCH(bool, automatic);
    QFETCH(QStringList, shown);

    // The situation "information file not found" has no branch below: nothing is published, and
    // the server is left to its default answer.
    UpgraderFixture f(m_keys->publicKey());
    f.upgrader->ShowMessages = quint8(messages);
    if (situation == QLatin1String("newer version")) {
        f.publishInfo(infoFile(Newer, {f.address(ProgramName)}));
    } else if (situation == QLatin1String("no newer version")) {
        f.publishInfo(infoFile(Current, {f.address(ProgramName)}));
    } else if (situation == QLatin1String("host unreachable")) {
        f.upgrader->InfoFileURL = QStringLiteral("http://127.0.0.1:%1/desktop/updater.info")
                                      .arg(LoopbackHttpServer::closedPort());
    } else if (situation == QLatin1String("connection lost")) {
        // The broken reply carries a newer version, yet no row expects the update question: an
        // incomplete file must not be acted upon.
        f.server.script(InfoPath, brokenResponse(infoFile(Newer, {f.address(ProgramName)})));
    } else if (situation == QLatin1String("a listed file fails")) {
        f.publishInfo(infoFile(Newer, {f.address(ProgramName)}));
        f.dialogs.answers = {true, false}; // update: yes; skip the file: no
    }

    if (automatic)
        f.checkAutomatically();
    else
        f.upgrader->CheckUpdate();
    // The check runs asynchronously. It is busy as soon as the call returns, and its outcome
    // arrives only while QTRY_VERIFY runs the event loop.
    QVERIFY(f.upgrader->isBusy());
    QCOMPARE(f.upgrader->isAutomatic(), automatic);
    QTRY_VERIFY(!f.upgrader->isBusy());

    QCOMPARE(f.dialogs.shown(), shown);
    if (situation == QLatin1String("host unreachable") && !automatic) {
        QCOMPARE(f.dialogs.modeless.size(), 1); // leaves the program usable
        QCOMPARE(f.dialogs.modeless.first().icon, UpdateBox::Icon::Warning);
    } else {
        QCOMPARE(f.dialogs.modeless.size(), 0);
    }
    // Holds for every situation, including the one where the update was accepted and a file then
    // failed: no temporary files, no open wizard, and the program unchanged byte for byte.
    QCOMPARE(tempFiles(f.folder), QStringList{});
    QCOMPARE(visibleWizards(), 0);
    QCOMPARE(fileBytes(f.program()), f.programBytes);
}

void TestUpdateCheck::question_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");

    QTest::newRow("without release notes")
        << ""
        << "A newer version of [b]Vantiro Viewer[] was released.\n\nDo you want to update "
           "your version with the latest one?";
    // The notes leave [B] and [NAVY] open. The [DEF] added after them keeps those styles from
    // running on into the question; without notes none is added.
    QTest::newRow("with release notes")
        << "[B]Fixed:[NAVY] tray\r\nicon"
        << "A newer version of [b]Vantiro Viewer[] was released.\n\n[B]Fixed:[NAVY] tray\r\n"
           "icon[DEF]\n\nDo you want to update your version with the latest one?";
}

void TestUpdateCheck::question() {
    QFETCH(QString, message);
    QFETCH(QString, text);

    UpgraderFixture f(m_keys->publicKey());
    f.publishInfo(infoFile(Newer, {f.address(ProgramName)}, message));
    f.upgrader->CheckUpdate();
    QTRY_VERIFY(!f.upgrader->isBusy());

    // No answer is prepared in this test, and the check ends after the one question without
    // downloading anything.
    QCOMPARE(f.dialogs.boxes.size(), 1);
    const UpdateBox box = f.dialogs.boxes.first();
    QCOMPARE(box.caption, WizardCaption);
    QCOMPARE(box.icon, UpdateBox::Icon::Update);
    // The style marks are still in the text at this point; turning them into rich text is left to
    // the dialogs that show the box.
    QCOMPARE(box.text, text);
    QCOMPARE(box.buttons, (QStringList{QStringLiteral("&Yes"), QStringLiteral("&Later")}));
    // "Later" leaves no trace.
    QCOMPARE(f.requestLines(), QStringList{QStringLiteral("GET /desktop/updater.info HTTP/1.1")});
    QCOMPARE(QDir(f.folder).entryList(QDir::Files), QStringList{ProgramName});
}

void TestUpdateCheck::noUpdate_data() {
    QTest::addColumn<QByteArray>("info");
    QTest::newRow("same version") << infoFile(Current, {QStringLiteral("http://h/a")});
    QTest::newRow("equal as numbers")
        << infoFile(QStringLiteral("0.1.5020101"), {QStringLiteral("http://h/a")});
    // The extra fourth part 9 does not make up for the smaller third part: 05020100 is below the
    // 5020101 of the row above.
    QTest::newRow("older version")
        << infoFile(QStringLiteral("0.1.05020100.9"), {QStringLiteral("http://h/a")});
    // A newer version with nothing to download is treated as no update, so the user is not asked a
    // question that could lead nowhere.
    QTest::newRow("newer version without addresses") << infoFile(Newer, {});
    QTest::newRow("no version") << QByteArray("#url=http://h/a\r\n");
    // An empty file is still a file that was found: it gives the no-update box, not the one for
    // missing information.
    QTest::newRow("empty file") << QByteArray();
}

void TestUpdateCheck::noUpdate() {
    QFETCH(QByteArray, info);
    UpgraderFixture f(m_keys->publicKey());
    f.upgrader->ShowMessages = AutoUpgrader::ManualMessages;
    f.publishInfo(info);
    f.upgrader->CheckUpdate();
    QTRY_VERIFY(!f.upgrader->isBusy());
    QCOMPARE(f.dialogs.shown(), QStringList{NoUpdate});
    // Only the information file was requested, not the addresses it lists.
    QCOMPARE(f.requestLines().size(), 1);
}

void TestUpdateCheck::checkWhileBusyStartsNothing() {
    UpgraderFixture f(m_keys->publicKey());
    f.upgrader->ShowMessages = AutoUpgrader::ManualMessages;
    f.publishInfo(infoFile(Current, {f.address(ProgramName)}));

    // The user's command during an automatic check starts nothing and says so, but from then
    // on the check counts as the user's: the no-update box is shown.
    f.checkAutomatically();
    QVERIFY(f.upgrader->isAutomatic());
    // This call only changes whose check it is: isAutomatic() turns false at once, while the
    // request count below stays at one.
    f.upgrader->CheckUpdate();
    QVERIFY(!f.upgrader->isAutomatic());
    QTRY_VERIFY(!f.upgrader->isBusy());
    QCOMPARE(f.requestLines().size(), 1);
    QCOMPARE(f.dialogs.shown(), (QStringList{AlreadyRunning, NoUpdate}));

    // The timer firing during the user's check neither starts another nor says anything.
    f.dialogs.boxes.clear();
    f.upgrader->CheckUpdate();
    // Switched on during the check so that the tick below is not ignored merely because automatic
    // checking is off.
    f.upgrader->setAutoCheck(true);
    f.upgrader->autoCheckTimerTimeout();
    QVERIFY(f.dialogs.boxes.isEmpty());
    QVERIFY(!f.upgrader->isAutomatic());
    QVERIFY(!f.upgrader->autoCheckTimer().isActive());
    QTRY_VERIFY(!f.upgrader->isBusy());
    // Counted over the whole fixture: one request from the first check and one from this one. The
    // tick added none.
    QCOMPARE(f.requestLines().size(), 2);
    QCOMPARE(f.dialogs.shown(), QStringList{NoUpdate});
}

void TestUpdateCheck::automaticChecking() {
    UpgraderFixture f(m_keys->publicKey());
    f.publishInfo(infoFile(Current, {f.address(ProgramName)}));
    QVERIFY(!f.upgrader->AutoCheck());
    QVERIFY(!f.upgrader->autoCheckTimer().isActive());

    f.upgrader->setAutoCheck(true);
    QVERIFY(f.upgrader->AutoCheck());
    QVERIFY(f.upgrader->autoCheckTimer().isActive());
    QCOMPARE(f.upgrader->autoCheckTimer().interval(), 15000);

    // Offline: nothing happens; the timer fires again later.
    f.online = false;
    // A direct call stands in for the timer firing, so the test does not wait 15 seconds.
    f.upgrader->autoCheckTimerTimeout();
    QVERIFY(!f.upgrader->isBusy());
    QVERIFY(f.upgrader->autoCheckTimer().isActive());

    // Online: the timer stops and an automatic check runs; it ends automatic checking.
    f.online = true;
    f.upgrader->autoCheckTimerTimeout();
    QVERIFY(f.upgrader->isBusy());
    QVERIFY(f.upgrader->isAutomatic());
    QVERIFY(!f.upgrader->autoCheckTimer().isActive());
    QTRY_VERIFY(!f.upgrader->isBusy());
    // A check that got its answer does not start the timer again; that takes another
    // setAutoCheck(true), as below.
    QVERIFY(!f.upgrader->autoCheckTimer().isActive());
    QCOMPARE(f.requestLines(), QStringList{QStringLiteral("GET /desktop/updater.info HTTP/1.1")});
    QCOMPARE(f.dialogs.boxes.size(), 0);

    // A system that says it is offline for good is checked all the same once the first retry
    // would be due (two ticks of 15 s): the network status is a hint, never a gate.
    f.upgrader->setAutoCheck(true);
    f.online = false;
    // The first offline tick is passed over and the second one checks. The offline tick near the
    // start of this test no longer counts, or this call would already start a check.
    f.upgrader->autoCheckTimerTimeout();
    QVERIFY(!f.upgrader->isBusy());
    f.upgrader->autoCheckTimerTimeout();
    QVERIFY(f.upgrader->isBusy());
    QVERIFY(f.upgrader->isAutomatic());
    QTRY_VERIFY(!f.upgrader->isBusy());
    QCOMPARE(f.requestLines().size(), 2);
    QCOMPARE(f.dialogs.boxes.size(), 0);

    // Switched off: the timer stops.
    f.upgrader->setAutoCheck(true);
    f.upgrader->setAutoCheck(false);
    QVERIFY(!f.upgrader->autoCheckTimer().isActive());
    // A tick that still arrives after switching off has to be ignored, not only the timer stopped.
    f.upgrader->autoCheckTimerTimeout();
    QVERIFY(!f.upgrader->isBusy());
}

void TestUpdateCheck::stopAtTheProgramsEnd() {
    UpgraderFixture f(m_keys->publicKey());
    f.upgrader->ShowMessages = AutoUpgrader::ManualMessages;
    // The information file is slow to come.
    f.server.script(InfoPath, LoopbackHttpServer::Script{{}, false});
    f.upgrader->setAutoCheck(true);
    f.upgrader->CheckUpdate();
    QVERIFY(f.upgrader->isBusy());
    // Waits until the request has reached the server, so that stop() interrupts a check that is
    // really under way.
    QTRY_COMPARE(f.server.requests.size(), 1);

    f.upgrader->stop();

    // Checked without running the event loop in between: stop() has to take effect before it
    // returns.
    QVERIFY(!f.upgrader->AutoCheck());
    QVERIFY(!f.upgrader->autoCheckTimer().isActive());
    QVERIFY(!f.upgrader->isBusy());
    // The answer that still comes is not looked at: no box, no wizard.
    const QByteArray body = infoFile(Newer, {f.address(ProgramName)});
    // A complete, valid reply announcing a newer version, which would bring up the update question
    // if it were still read.
    f.server.answerHeld("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                        "\r\n\r\n" + body);
    QTRY_COMPARE(f.server.closedConnections, 1);
    // Lets events that are already queued be delivered first; otherwise the checks below could
    // pass simply because nothing had been processed yet.
    QTest::qWait(0);
    QVERIFY(f.dialogs.boxes.isEmpty());
    QCOMPARE(visibleWizards(), 0);
    QVERIFY(!f.upgrader->isBusy());
}

void TestUpdateCheck::hostUnreachableRepeatsAutomaticChecks_data() {
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<bool>("inDownload");
    QTest::addColumn<bool>("repeated");

    // Here repeated is false although the check is retried: the test follows those retries in a
    // branch of its own and returns before it reads this column.
    QTest::newRow("automatic, information file") << true << false << false;
    QTest::newRow("automatic, download") << true << true << true;
    QTest::newRow("user's check, information file") << false << false << false;
    QTest::newRow("user's check, download") << false << true << false;
}

void TestUpdateCheck::hostUnreachableRepeatsAutomaticChecks() {
    QFETCH(bool, automatic);
    QFETCH(bool, inDownload);
    QFETCH(bool, repeated);

    UpgraderFixture f(m_keys->publicKey());
    // A listed file comes from the service's own host; its secure port may be another.
    const QString unreachable = QStringLiteral("%1://127.0.0.1:%2/desktop/")
                                    .arg(inDownload ? "https" : "http")
                                    .arg(LoopbackHttpServer::closedPort());
    QString infoUrl = f.upgrader->InfoFileURL;
    // For a failure during the download the information file must still arrive, so only the
    // address listed in it is unreachable. Otherwise the information file itself is.
    if (inDownload) {
        f.publishInfo(infoFile(Newer, {unreachable + ProgramName}));
        f.dialogs.answers = {true, true};
    } else {
        infoUrl = unreachable + QStringLiteral("updater.info");
    }

    f.upgrader->setAutoCheck(true);
    if (automatic) {
        f.upgrader->InfoFileURL = infoUrl;
        f.upgrader->autoCheckTimerTimeout();
    } else {
        // Automatic checking already ended with an automatic check that found nothing.
        f.server.script("/first.info", okResponse(infoFile(Current, {f.address(ProgramName)})));
        f.upgrader->InfoFileURL = f.server.url("/first.info").toString();
        // This check finds the current version and so ends automatic checking. The user's check
        // that follows must not bring it back when it fails, which is what repeated = false
        // verifies.
        f.upgrader->autoCheckTimerTimeout();
        QTRY_VERIFY(!f.upgrader->isBusy());
        QVERIFY(!f.upgrader->autoCheckTimer().isActive());
        f.upgrader->InfoFileURL = infoUrl;
        f.upgrader->ShowMessages = AutoUpgrader::ManualMessages;
        f.upgrader->CheckUpdate();
    }
    if (automatic && !inDownload) {
        // Nobody asked: no box, and tries again later, less often each time, then hourly,
        // for a day of tries at most.
        QList<int> delays;
        // The first attempt was started above, so the first delay recorded is the one after the
        // first failure. Each pass waits for the timer to be set again, notes its interval and
        // fires it by hand: 30 s, 60 s and 120 s, then one hour twice.
        for (int attempt = 0; attempt < 5; ++attempt) {
            QTRY_VERIFY(f.upgrader->autoCheckTimer().isActive());
            QVERIFY(!f.upgrader->isBusy());
            delays << f.upgrader->autoCheckTimer().interval();
            f.upgrader->autoCheckTimerTimeout();
        }
        QCOMPARE(delays, (QList<int>{30000, 60000, 120000, 3600000, 3600000}));
        // Uses up the remaining tries; their delays are not recorded. Waiting for the end of each
        // check matters, because a tick during a running check starts nothing.
        for (int attempt = 5; attempt < AutoUpgrader::AutomaticTriesPerRun; ++attempt) {
            QTRY_VERIFY(!f.upgrader->isBusy());
            f.upgrader->autoCheckTimerTimeout();
        }
        QTRY_VERIFY(!f.upgrader->isBusy());
        QVERIFY(!f.upgrader->autoCheckTimer().isActive());
        // Once the tries are used up, automatic checking itself is switched off, not just its
        // timer.
        QVERIFY(!f.upgrader->AutoCheck());
        QCOMPARE(f.dialogs.openModeless(), 0);
        QVERIFY(f.dialogs.boxes.isEmpty());
        return;
    }
    QTRY_COMPARE(f.dialogs.openModeless(), 1);
    QCOMPARE(f.dialogs.modeless.first().caption + QStringLiteral(" | ") +
                 f.dialogs.modeless.first().text,
             HostUnreachable);
    QVERIFY(!f.upgrader->isBusy());
    QCOMPARE(visibleWizards(), 0);
    QCOMPARE(tempFiles(f.folder), QStringList{});

    // The next attempt is timed from the dismissal of the warning.
    QVERIFY(!f.upgrader->autoCheckTimer().isActive());
    f.dialogs.dismissModeless();
    QCOMPARE(f.upgrader->autoCheckTimer().isActive(), repeated);
    if (repeated) {
        // After a warning the wait is the initial 15 s again, not the 30 s that open the series of
        // silent retries.
        QCOMPARE(f.upgrader->autoCheckTimer().interval(), 15000);
        f.upgrader->autoCheckTimerTimeout();
        // The repeated check is automatic again and runs into the same unreachable address, so a
        // second warning has to appear.
        QVERIFY(f.upgrader->isAutomatic());
        QTRY_COMPARE(f.dialogs.openModeless(), 1);
    }
}

// Either condition is enough alone: the first row has a build that may replace itself in a folder
// it cannot write to, the second a folder left writable and a build that may not.
void TestUpdateCheck::systemWideInstallUsesThePackageManager_data() {
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::addColumn<bool>("selfReplacement");
    QTest::newRow("read-only program folder") << true << true;
    QTest::newRow("build for a distribution package") << false << false;
}

void TestUpdateCheck::systemWideInstallUsesThePackageManager() {
    QFETCH(bool, readOnlyFolder);
    QFETCH(bool, selfReplacement);
    UpgraderFixture f(m_keys->publicKey(), {}, selfReplacement);
    f.publishInfo(infoFile(Newer, {f.address(ProgramName)}));
    // Holds a value only in the row that needs the protection. Being declared after f, it is
    // destroyed first, while the fixture still exists.
    std::optional<UnwritablePath> readOnly;
    if (readOnlyFolder) {
        readOnly.emplace(f.folder);
        // Without the protection in place this row would test an ordinary writable folder, so it
        // is skipped.
        if (!readOnly->isDone())
            QSKIP(qPrintable(readOnly->error()));
    }

    f.upgrader->ShowMessages = AutoUpgrader::ManualMessages;
    f.upgrader->CheckUpdate();
    // No waiting here: the refusal comes within the call itself, before anything is sent.
    QVERIFY(!f.upgrader->isBusy());
    QCOMPARE(f.dialogs.shown(),
             QStringList{WizardCaption +
                         QStringLiteral(" | Vantiro Viewer is installed for all users of this "
                                        "computer, in a folder it cannot change itself.\n\n"
                                        "Updates of it come through the system's package "
                                        "manager.")});

    // Automatic checks say nothing and end.
    f.checkAutomatically();
    QVERIFY(!f.upgrader->isBusy());
    QVERIFY(!f.upgrader->autoCheckTimer().isActive());
    // Still the one box from the user's check; the automatic check added none.
    QCOMPARE(f.dialogs.boxes.size(), 1);
    // Gives a request sent by mistake the chance to show up before the count is read. Not even the
    // information file is fetched, although a newer version is published.
    QTest::qWait(0);
    QCOMPARE(f.server.requests.size(), 0);
}

VANTIRO_TEST_CLASS(TestUpdateCheck)

#include "TestUpdateCheck.moc"
