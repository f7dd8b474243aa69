/*
 * Walks a session through named steps and checks the exact list of states it enters, with no
 * window involved. Each row of the data function pairs a script, such as "login" and "login
 * answered", with the states expected and whether the session commands are offered at its end. The
 * test function plays the script against a fresh fixture, whose recording transport and scripted
 * network status the steps act on, and then compares what the fixture gathered.
 */
#include "SessionSteps.h"
#include "TestClass.h"
#include "WorkflowFixture.h"

#include "service/TCommunicatorForm.h"

#include <QTest>

// Every transition of the session's state, walked through the workflow with the recording
// transport and no window: the states entered, in order, and whether Refresh and Logout are
// offered at the end.
class TestSessionStates : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void transitions_data();
    void transitions();
};

// The steps are names that takeSessionStep must know, and the states are spelt as the fixture
// records them. A new row needs at least one state, since the test reads the last one.
void TestSessionStates::transitions_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("states");
    QTest::addColumn<bool>("sessionCommands");

    const QStringList loggedIn{"login", "login answered"};
    const QStringList toLoggedIn{"LoggingIn", "LoggedIn"};
    QTest::newRow("login") << loggedIn << toLoggedIn << true;
    QTest::newRow("login refused") << QStringList{"login", "login refused"}
                                   << QStringList{"LoggingIn", "LoggedOff", "Failed"} << false;
    QTest::newRow("login, transport failure")
        << QStringList{"login", "transport failure"}
        << QStringList{"LoggingIn", "LoggedOff", "Failed"} << false;
    QTest::newRow("login, watchdog") << QStringList{"login", "watchdog"}
                                     << QStringList{"LoggingIn", "LoggedOff", "Failed"} << false;
    QTest::newRow("follow-up report")
        << loggedIn + QStringList{"follow-up", "report answered"}
        << toLoggedIn + QStringList{"LoadingReport", "LoggedIn"} << true;
    // The session ends here without Failed: the report itself arrives, only its session is gone.
    // The commands stay offered in LoggedOff, so they cannot be derived from the state's name
    // alone.
    QTest::newRow("report ends the session")
        << loggedIn + QStringList{"follow-up", "report without session"}
        << toLoggedIn + QStringList{"LoadingReport", "LoggedOff"} << true;
    // Compare with "login, transport failure": both end in LoggedOff, Failed, but a failed refresh
    // keeps the commands and a failed login does not.
    QTest::newRow("refresh fails: Refresh stays offered")
        << loggedIn + QStringList{"refresh", "transport failure"}
        << toLoggedIn + QStringList{"LoadingReport", "LoggedOff", "Failed"} << true;
    QTest::newRow("refresh, watchdog")
        << loggedIn + QStringList{"refresh", "watchdog"}
        << toLoggedIn + QStringList{"LoadingReport", "LoggedOff", "Failed"} << true;
    // A refresh answered with a service error goes straight from LoadingReport to LoggingIn; a
    // LoggedOff or Failed in between would make the lists differ and fail the row.
    QTest::newRow("refresh finds the session ended, logs in quietly")
        << loggedIn + QStringList{"refresh", "service error", "turn", "login answered"}
        << toLoggedIn + QStringList{"LoadingReport", "LoggingIn", "LoggedIn"} << true;
    // The quiet login is tried once: when the report after it is refused too, the session ends in
    // Failed instead of logging in again, and the commands are withdrawn.
    QTest::newRow("the quiet login's report refused")
        << loggedIn + QStringList{"refresh",        "service error", "turn",
                                  "login answered", "follow-up",     "service error"}
        << toLoggedIn + QStringList{"LoadingReport", "LoggingIn", "LoggedIn",
                                    "LoadingReport", "LoggedOff", "Failed"}
        << false;
    QTest::newRow("logout") << loggedIn + QStringList{"logout", "logout answered"}
                            << toLoggedIn + QStringList{"LoggingOut", "LoggedOff"} << false;
    QTest::newRow("logout, transport failure")
        << loggedIn + QStringList{"logout", "transport failure"}
        << toLoggedIn + QStringList{"LoggingOut", "LoggedOff", "Failed"} << false;
    QTest::newRow("exit while logged in")
        << loggedIn + QStringList{"exit"} << toLoggedIn + QStringList{"LoggingOut", "Ending"}
        << false;
    QTest::newRow("exit while logged off") << QStringList{"exit"} << QStringList{"Ending"} << false;
    QTest::newRow("auto-login waits for the network")
        << QStringList{"network down", "start", "network up", "login answered"}
        << QStringList{"WaitingForNetwork", "LoggingIn", "LoggedIn"} << true;
    // When the wait runs out the login is tried all the same, so LoggingIn comes before the
    // failure.
    QTest::newRow("auto-login's wait runs out")
        << QStringList{"network down", "start", "wait runs out", "transport failure"}
        << QStringList{"WaitingForNetwork", "LoggingIn", "LoggedOff", "Failed"} << false;
    QTest::newRow("auto-login, network there")
        << QStringList{"start", "login answered"} << toLoggedIn << true;
    QTest::newRow("refresh waits for the network")
        << loggedIn + QStringList{"network down", "timer", "network up", "report answered"}
        << toLoggedIn + QStringList{"WaitingForNetwork", "LoadingReport", "LoggedIn"} << true;
    QTest::newRow("a failure, then a login")
        << QStringList{"login", "transport failure", "login", "login answered"}
        << QStringList{"LoggingIn", "LoggedOff", "Failed", "LoggingIn", "LoggedIn"} << true;
}

void TestSessionStates::transitions() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, states);
    QFETCH(bool, sessionCommands);
    WorkflowFixture f;
    f.create();

    // Order matters: an answer step needs the request that an earlier step put under way.
    for (const QString &name : steps)
        takeSessionStep(f.workflow(), f.http, f.networkStatus, name);

    QCOMPARE(f.states, states);
    QCOMPARE(f.workflow().offersSessionCommands(), sessionCommands);
    // Only the two exit rows end in Ending; in the others the workflow must not report that it is
    // terminating.
    QCOMPARE(f.workflow().isTerminating(), states.last() == QLatin1String("Ending"));
    // A session is held exactly in the states that say so.
    const bool held = !f.workflow().CommunicatorForm().SessionID().isEmpty();
    // Checked for the final state of each row. In "report ends the session" the commands are
    // offered while SessionID is empty, so offering them does not mean that a session is held.
    QCOMPARE(held, f.workflow().state() == SessionState::LoggedIn ||
                       f.workflow().state() == SessionState::LoadingReport);
}

VANTIRO_TEST_CLASS(TestSessionStates)

#include "TestSessionStates.moc"
