/*
 * Exercises the path from a finished report to the desktop's notification service, with both ends
 * of the D-Bus talk under the tests' control. Before a test, init() starts a bus daemon and opens
 * two connections to it: the notifications object speaks on one, and serve() puts a
 * NotificationServer on the other. An announcement then goes from the ReportAnnouncer through
 * DesktopNotifications to the server, which records the call, or ends in the DesktopAlert. Replies
 * and signals come back through the event loop, so the tests wait for an id or a call count before
 * they go on. cleanup() drops the bus, and every connection with it.
 */
#include "NotificationServer.h"
#include "ShellTests.h"
#include "TestClass.h"

#include "shell/DesktopAlert.h"
#include "shell/DesktopAlertWindow.h"
#include "shell/DesktopNotifications.h"
#include "shell/ReportAnnouncer.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QXmlStreamReader>

namespace {
// A private session bus: a dbus-daemon of the test's own, gone with the object.
class PrivateBus {
public:
    // The daemon prints its address on descriptor 1, its standard output, where QProcess can read
    // it. Until that line has come nobody can connect, so the constructor blocks for it, up to ten
    // seconds for the output.
    PrivateBus() {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        // A failed start and a silent daemon end alike: the address stays empty and isValid()
        // returns false.
        if (!m_daemon.waitForStarted() || !m_daemon.waitForReadyRead(10000))
            return;
        // Trimmed because the line ends in a newline, which is no part of the address.
        m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
    }
    // Qt keeps named connections in a list of its own, so they outlive the QDBusConnection copies
    // and must be closed by name. That happens before the daemon is killed, while there is still a
    // bus to leave. Waiting for the process to end keeps QProcess from being destroyed with a
    // running child.
    ~PrivateBus() {
        for (const QString &name : m_names)
            QDBusConnection::disconnectFromBus(name);
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
    bool isValid() const { return !m_address.isEmpty(); }
    // The name must be new in the whole process: for a name already in use Qt hands back the
    // existing connection and ignores the address. Each name is noted for the destructor to
    // disconnect.
    QDBusConnection connect(const QString &name) {
        m_names << name;
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_names;
};
} // namespace

// The report's announcement through a notification server of our own on a private bus: the
// Notify call as the server receives it, replacement in place, the action that opens the
// window, and the program's own alert when there is no server or it refuses.
class TestDesktopNotifications : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void notifyArguments_data();
    void notifyArguments();
    void nextReportReplacesTheNotification();
    void serverThatTakesOverIsAskedAgain();
    void bodyWithoutControlCharacters_data();
    void bodyWithoutControlCharacters();
    void openActionAsksForTheWindow_data();
    void openActionAsksForTheWindow();
    void otherProgramsActionsAreIgnored();
    void withoutServerTheOwnAlertShows();
    void refusedNotificationFallsBackToTheOwnAlert();
    void preferenceOffUsesTheOwnAlert();
    void alertUnderWayland();
    void notificationsByDefault_data();
    void notificationsByDefault();

private:
    bool serve(NotificationServer &server);

    std::unique_ptr<PrivateBus> m_bus;
    // QDBusConnection has no default constructor; an empty name gives an unconnected object as a
    // placeholder until init() assigns the real one.
    QDBusConnection m_client{QString()};
    QDBusConnection m_serverConnection{QString()};
    // Counts the buses started so far and makes the connection names differ from one test or data
    // row to the next.
    int m_run = 0;
};

// Runs before each test function and each data row, so no registered service name or notification
// id carries over from one to the next. A machine without a usable dbus-daemon skips the tests
// instead of failing them.
void TestDesktopNotifications::init() {
    m_bus = std::make_unique<PrivateBus>();
    if (!m_bus->isValid())
        QSKIP("dbus-daemon cannot start here (scripts/install-deps.sh installs dbus-daemon)");
    // Raised before the names are built: the first run gets client1 and server1, the second
    // client2 and server2.
    ++m_run;
    m_client = m_bus->connect(QStringLiteral("client%1").arg(m_run));
    m_serverConnection = m_bus->connect(QStringLiteral("server%1").arg(m_run));
    QVERIFY(m_client.isConnected());
}

// Once the bus is gone, the event loop runs until no alert window is left, so that a window from
// one test is not found by the next.
void TestDesktopNotifications::cleanup() {
    m_bus.reset();
    QTRY_COMPARE(existingTopLevels<DesktopAlertWindow>(), 0);
}

// Uses the second connection, so a call from m_client really crosses the bus. Tests that never
// call this run with no notification service at all.
bool TestDesktopNotifications::serve(NotificationServer &server) {
    return server.serve(m_serverConnection);
}

// The expected actions are a flat list of pairs, a key followed by its label, so two actions make
// four strings. Both keys carry the same label, and the list is empty when the server does not
// offer "actions".
void TestDesktopNotifications::notifyArguments_data() {
    QTest::addColumn<QStringList>("capabilities");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QString>("body");
    const QString text = QStringLiteral("Report complete.\nwww.a&b.com +128 page views");
    const QStringList open{QStringLiteral("default"), QStringLiteral("Open report"),
                           QStringLiteral("open"), QStringLiteral("Open report")};
    QTest::newRow("actions") << QStringList{QStringLiteral("actions"), QStringLiteral("body")}
                             << open << text;
    QTest::newRow("no actions") << QStringList{QStringLiteral("body")} << QStringList() << text;
    QTest::newRow("markup is escaped")
        << QStringList{QStringLiteral("body"), QStringLiteral("body-markup")} << QStringList()
        << QStringLiteral("Report complete.\nwww.a&amp;b.com +128 page views");
}

// The objects are declared in the order of their dependence: the announcer refers to the alert and
// the notifications, so it comes last and is destroyed first.
void TestDesktopNotifications::notifyArguments() {
    QFETCH(QStringList, capabilities);
    QFETCH(QStringList, actions);
    QFETCH(QString, body);
    NotificationServer server;
    server.capabilities = capabilities;
    QVERIFY(serve(server));
    DesktopNotifications notifications(m_client);
    DesktopAlert alert;
    ReportAnnouncer announcer(alert, &notifications);
    announcer.setUseDesktopNotifications(true);

    // The text goes in with a break before, between and after its two lines. The expected body has
    // lost the outer breaks, and the inner \n\r has become a single \n.
    announcer.announce(QStringLiteral("\n\rReport complete.\n\rwww.a&b.com +128 page views\n\r"));

    QTRY_COMPARE(server.calls.size(), 1);
    const NotificationServer::Call call = server.calls.first();
    QCOMPARE(call.appName, QStringLiteral("Vantiro Viewer"));
    // Nothing has been shown yet, so there is no id to replace; in the Notify call 0 asks for a
    // new notification.
    QCOMPARE(call.replacesId, 0u);
    QCOMPARE(call.appIcon, QStringLiteral("com.vantiro.Viewer"));
    QCOMPARE(call.summary, QStringLiteral("Vantiro Viewer"));
    QCOMPARE(call.body, body);
    QCOMPARE(call.actions, actions);
    QCOMPARE(call.hints.value(QStringLiteral("desktop-entry")).toString(),
             QStringLiteral("com.vantiro.Viewer"));
    // In the notification protocol -1 leaves the time on screen to the server.
    QCOMPARE(call.timeout, -1);
    QVERIFY2(!alert.isShown(), "the program's own alert is not shown as well");
}

// Follows the id through its life: 0 at first, the server's number after the reply, that number as
// replacesId in the next call, and 0 again once the server reports the notification closed.
void TestDesktopNotifications::nextReportReplacesTheNotification() {
    NotificationServer server;
    QVERIFY(serve(server));
    DesktopNotifications notifications(m_client);
    QVERIFY(notifications.show(QStringLiteral("Vantiro Viewer"), QStringLiteral("first")));
    // show() returns before the id is known. Waiting for a value other than 0 also gives the later
    // comparison with replacesId its meaning, as 0 would stand for a new notification.
    QTRY_VERIFY(notifications.notificationId() != 0);
    const uint first = notifications.notificationId();

    QVERIFY(notifications.show(QStringLiteral("Vantiro Viewer"), QStringLiteral("second")));
    QTRY_COMPARE(server.calls.size(), 2);
    QCOMPARE(server.calls.at(1).replacesId, first);
    QCOMPARE(server.calls.at(1).body, QStringLiteral("second"));

    // Once the server has closed it, the next one is a new notification.
    QDBusMessage closed = QDBusMessage::createSignal(DesktopNotifications::objectPath(),
                                                     DesktopNotifications::serviceName(),
                                                     QStringLiteral("NotificationClosed"));
    // The signal carries the id and a reason, both unsigned. The u suffix matters: a plain 1 would
    // be sent as a signed integer and change the signature of the message.
    closed << first << 1u;
    QVERIFY(m_serverConnection.send(closed));
    // send() only queues the signal, so the id falls back to 0 some time later; a third show()
    // before that could still name the closed notification.
    QTRY_COMPARE(notifications.notificationId(), 0u);
    QVERIFY(notifications.show(QStringLiteral("Vantiro Viewer"), QStringLiteral("third")));
    QTRY_COMPARE(server.calls.size(), 3);
    QCOMPARE(server.calls.at(2).replacesId, 0u);
}

// A server without markup is replaced by one with it: the new one is asked what it offers and
// gets the body escaped, as a notification of its own.
void TestDesktopNotifications::serverThatTakesOverIsAskedAgain() {
    NotificationServer plain;
    plain.capabilities = {QStringLiteral("body")};
    QVERIFY(serve(plain));
    DesktopNotifications notifications(m_client);
    // Holds tags and quotation marks, so that the second server's body shows both kinds of
    // escaping.
    const QString text = QStringLiteral("<b>A</b> <img src=\"file:///vt/x.png\"> <a href=\"x\">");
    QVERIFY(notifications.show(QStringLiteral("Vantiro Viewer"), text));
    QTRY_COMPARE(plain.calls.size(), 1);
    QCOMPARE(plain.calls.at(0).body, text);
    QTRY_VERIFY(notifications.notificationId() != 0);

    // The service name has one owner at a time, so the first server gives it up before the second
    // claims it. The first object lives on, which lets the end of the test check that it received
    // nothing more.
    QVERIFY(m_serverConnection.unregisterService(DesktopNotifications::serviceName()));
    NotificationServer markup;
    markup.capabilities = {QStringLiteral("body"), QStringLiteral("body-markup")};
    markup.lastId = 100;
    // The second server gets its own connection, since the first one is still tied to
    // m_serverConnection.
    QDBusConnection other = m_bus->connect(QStringLiteral("other%1").arg(m_run));
    QVERIFY(markup.serve(other));

    QVERIFY(notifications.show(QStringLiteral("Vantiro Viewer"), text));
    QTRY_COMPARE(markup.calls.size(), 1);
    QCOMPARE(markup.calls.at(0).body,
             QStringLiteral("&lt;b&gt;A&lt;/b&gt; &lt;img src=&quot;file:///vt/x.png&quot;&gt; "
                            "&lt;a href=&quot;x&quot;&gt;"));
    // The id at hand came from the first server and means nothing to this one, so it must not be
    // sent along.
    QCOMPARE(markup.calls.at(0).replacesId, 0u);
    QCOMPARE(plain.calls.size(), 1);
}

// Both rows expect the same blanks; they differ only in whether <c> is escaped.
void TestDesktopNotifications::bodyWithoutControlCharacters_data() {
    QTest::addColumn<QStringList>("capabilities");
    QTest::addColumn<QString>("body");
    QTest::newRow("plain") << QStringList{QStringLiteral("body")}
                           << QStringLiteral("Report\na b <c>  d");
    QTest::newRow("markup") << QStringList{QStringLiteral("body"), QStringLiteral("body-markup")}
                            << QStringLiteral("Report\na b &lt;c&gt;  d");
}

// A site name holding control characters (as %01 to %1F decode to): blanks in their place, so
// that a body of markup stays well-formed.
void TestDesktopNotifications::bodyWithoutControlCharacters() {
    QFETCH(QStringList, capabilities);
    QFETCH(QString, body);
    NotificationServer server;
    server.capabilities = capabilities;
    QVERIFY(serve(server));
    DesktopNotifications notifications(m_client);
    DesktopAlert alert;
    ReportAnnouncer announcer(alert, &notifications);
    announcer.setUseDesktopNotifications(true);

    // The literal is split after \x01 because b is a hexadecimal digit: written together, \x01b
    // would be read as the single character 1B. The characters 01 and 1F each become one blank,
    // and 7F and 0085 side by side become the two blanks before d.
    announcer.announce(QStringLiteral("\n\rReport\n\ra\x01"
                                      "b\x1F<c>\x7F\u0085d"));

    QTRY_COMPARE(server.calls.size(), 1);
    QCOMPARE(server.calls.at(0).body, body);
    // A plain body keeps its bare <c>, which would not parse as XML, so only the markup row goes
    // on.
    if (!capabilities.contains(QStringLiteral("body-markup")))
        return;
    // The body is wrapped in an element because an XML document needs a single root. The reader
    // fails on a leftover control character such as 01, which XML 1.0 forbids, and
    // readElementText() reports an error if an unescaped <c> turns up as a child element.
    QXmlStreamReader markup(QStringLiteral("<b>") + server.calls.at(0).body +
                            QStringLiteral("</b>"));
    QVERIFY(markup.readNextStartElement());
    markup.readElementText();
    QVERIFY2(!markup.hasError(), qPrintable(markup.errorString()));
}

// The keys "open" and "default" must have the same effect. An empty token means that no
// ActivationToken signal is sent, and the request must then carry an empty string.
void TestDesktopNotifications::openActionAsksForTheWindow_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("token");
    QTest::newRow("Open report") << QStringLiteral("open") << QString();
    QTest::newRow("a click on the body") << QStringLiteral("default") << QString();
    QTest::newRow("with an activation token") << QStringLiteral("open") << QStringLiteral("tok-1");
}

// Plays the server's part by hand: it sends the signals a desktop sends after a click and follows
// them to the announcer's openRequested, the far end of the chain.
void TestDesktopNotifications::openActionAsksForTheWindow() {
    QFETCH(QString, action);
    QFETCH(QString, token);
    NotificationServer server;
    QVERIFY(serve(server));
    DesktopNotifications notifications(m_client);
    DesktopAlert alert;
    ReportAnnouncer announcer(alert, &notifications);
    announcer.setUseDesktopNotifications(true);
    QSignalSpy open(&announcer, &ReportAnnouncer::openRequested);
    announcer.announce(QStringLiteral("Report complete."));
    // The signals below have to name this notification, so its id must have arrived first.
    QTRY_VERIFY(notifications.notificationId() != 0);
    const uint id = notifications.notificationId();

    auto signal = [](const char *name) {
        return QDBusMessage::createSignal(DesktopNotifications::objectPath(),
                                          DesktopNotifications::serviceName(),
                                          QString::fromLatin1(name));
    };
    // The token goes out ahead of the action, for it travels in a signal of its own and has to be
    // known when the action asks for the window. Both leave on one connection, which keeps their
    // order.
    if (!token.isEmpty()) {
        QDBusMessage activation = signal("ActivationToken");
        activation << id << token;
        QVERIFY(m_serverConnection.send(activation));
    }
    QDBusMessage invoked = signal("ActionInvoked");
    invoked << id << action;
    QVERIFY(m_serverConnection.send(invoked));

    QVERIFY(open.wait());
    QCOMPARE(open.first().first().toString(), token);
}

// Signals on the bus reach every program that listens, so an action counts only if it carries the
// id of our own notification.
void TestDesktopNotifications::otherProgramsActionsAreIgnored() {
    NotificationServer server;
    QVERIFY(serve(server));
    DesktopNotifications notifications(m_client);
    QSignalSpy open(&notifications, &DesktopNotifications::openRequested);
    QVERIFY(notifications.show(QStringLiteral("Vantiro Viewer"), QStringLiteral("x")));
    QTRY_VERIFY(notifications.notificationId() != 0);

    QDBusMessage other = QDBusMessage::createSignal(DesktopNotifications::objectPath(),
                                                    DesktopNotifications::serviceName(),
                                                    QStringLiteral("ActionInvoked"));
    // One above our id stands for another program's notification. The sum stays unsigned, so the
    // message has the same signature as a real one.
    other << notifications.notificationId() + 1 << QStringLiteral("open");
    QVERIFY(m_serverConnection.send(other));
    // A signal of ours sent after it arrives after it: by then the other one was handled.
    QDBusMessage ours = QDBusMessage::createSignal(DesktopNotifications::objectPath(),
                                                   DesktopNotifications::serviceName(),
                                                   QStringLiteral("ActionInvoked"));
    ours << notifications.notificationId() << QStringLiteral("open");
    QVERIFY(m_serverConnection.send(ours));
    QVERIFY(open.wait());
    QCOMPARE(open.size(), 1);
}

void TestDesktopNotifications::withoutServerTheOwnAlertShows() {
    DesktopNotifications notifications(m_client);
    QVERIFY(!notifications.isAvailable());
    // The alert takes the pointer's position from this function; a point far off the screen keeps
    // the real mouse from touching the test.
    DesktopAlert alert([] { return QPoint(-1000, -1000); });
    ReportAnnouncer announcer(alert, &notifications);
    announcer.setUseDesktopNotifications(true);

    announcer.announce(QStringLiteral("\n\rReport complete."));

    // Checked without waiting: with no server there is no reply to wait for, and the alert shows
    // within announce().
    QVERIFY(alert.isShown());
    // The alert keeps the leading break, reduced from \n\r to \n, whereas the notification's body
    // drops it.
    QCOMPARE(alert.window()->messageText(), QStringLiteral("\nReport complete."));
}

// Here the service exists, so the announcer hands the report over first, and the alert can come
// only when the refusal has returned. Hence the wait, which the test without a server does
// without.
void TestDesktopNotifications::refusedNotificationFallsBackToTheOwnAlert() {
    NotificationServer server;
    server.refuse = true;
    QVERIFY(serve(server));
    DesktopNotifications notifications(m_client);
    DesktopAlert alert([] { return QPoint(-1000, -1000); });
    ReportAnnouncer announcer(alert, &notifications);
    announcer.setUseDesktopNotifications(true);

    announcer.announce(QStringLiteral("Report complete."));

    QTRY_VERIFY(alert.isShown());
    QCOMPARE(alert.window()->messageText(), QStringLiteral("Report complete."));
}

// setUseDesktopNotifications() is not called: a new announcer uses its own alert even though a
// server is at hand.
void TestDesktopNotifications::preferenceOffUsesTheOwnAlert() {
    NotificationServer server;
    QVERIFY(serve(server));
    DesktopNotifications notifications(m_client);
    DesktopAlert alert([] { return QPoint(-1000, -1000); });
    ReportAnnouncer announcer(alert, &notifications);

    announcer.announce(QStringLiteral("Report complete."));

    QVERIFY(alert.isShown());
    QCOMPARE(server.calls.size(), 0);
}

// The abilities go by the platform's name, and the variant "wayland-egl" counts as Wayland too. An
// alert without them must appear at once and close by its timer alone.
void TestDesktopNotifications::alertUnderWayland() {
    QCOMPARE(DesktopAlert::abilitiesOf(QStringLiteral("wayland")).opacity, false);
    QCOMPARE(DesktopAlert::abilitiesOf(QStringLiteral("wayland-egl")).pointer, false);
    QCOMPARE(DesktopAlert::abilitiesOf(QStringLiteral("xcb")).opacity, true);

    // The pointer seems to rest on the alert all the time, as Qt may believe under Wayland.
    DesktopAlert *shown = nullptr;
    // The function is made before the alert it asks about, so it captures the pointer variable by
    // reference and sees the address set afterwards. Until then, and while there is no window, it
    // returns a null point.
    DesktopAlert alert([&shown] {
        return shown && shown->window() ? shown->window()->frameGeometry().center() : QPoint();
    });
    shown = &alert;
    // Set before show(), since the first phase depends on it: without opacity there is no fading
    // in, and the checks below expect the phase Shown and full opacity straight away.
    alert.setAbilities(DesktopAlert::abilitiesOf(QStringLiteral("wayland")));
    alert.setDisplayDuration(300);
    alert.setMessageText(QStringLiteral("Report complete."));
    alert.show();
    QVERIFY(alert.isShown());
    QCOMPARE(alert.phase(), DesktopAlert::Phase::Shown);
    QCOMPARE(alert.window()->windowOpacity(), 1.0);
    // The alert is due to close after 300 ms; the limit of 3000 leaves room for a slow machine.
    QTRY_COMPARE_WITH_TIMEOUT(alert.phase(), DesktopAlert::Phase::Closed, 3000);
    QVERIFY(!alert.isShown());
}

// The expected value is true if there is a server or the platform is Wayland; only X11 without a
// server gives false. The plain literals become QStrings, as the column's type demands.
void TestDesktopNotifications::notificationsByDefault_data() {
    QTest::addColumn<QString>("platform");
    QTest::addColumn<bool>("server");
    QTest::addColumn<bool>("expected");
    QTest::newRow("X11 with a server") << "xcb" << true << true;
    QTest::newRow("X11 without one") << "xcb" << false << false;
    QTest::newRow("Wayland with a server") << "wayland" << true << true;
    QTest::newRow("Wayland without one") << "wayland-egl" << false << true;
}

void TestDesktopNotifications::notificationsByDefault() {
    QFETCH(QString, platform);
    QFETCH(bool, server);
    QFETCH(bool, expected);
    NotificationServer notificationServer;
    if (server)
        QVERIFY(serve(notificationServer));
    DesktopNotifications notifications(m_client);
    DesktopAlert alert([] { return QPoint(-1000, -1000); });
    ReportAnnouncer announcer(alert, &notifications);

    QCOMPARE(announcer.desktopNotificationsByDefault(platform), expected);
    // Without a notifications part only Wayland still prefers them (its alert falls back).
    ReportAnnouncer alertOnly(alert, nullptr);
    QCOMPARE(alertOnly.desktopNotificationsByDefault(platform), platform.startsWith("wayland"));
}

VANTIRO_TEST_CLASS(TestDesktopNotifications)

#include "TestDesktopNotifications.moc"
