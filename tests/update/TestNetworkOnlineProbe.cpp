/*
 * Tests the rule that turns a reachability value and a list of network interfaces into online or
 * offline, with made-up input in place of the real network. rule_data() fills a table of inputs
 * with the expected answer, and Qt Test runs rule() once per row, which hands both inputs to
 * NetworkOnlineProbe::countsAsOnline(). Rows with a definite reachability pair it with interfaces
 * that suggest the opposite; rows with Unknown leave the interface list as the only thing that
 * varies.
 */
#include "TestClass.h"
#include "UpdateTests.h"

#include "update/NetworkOnlineProbe.h"

#include <QTest>

using Interface = NetworkOnlineProbe::Interface;
using Reachability = QNetworkInformation::Reachability;

Q_DECLARE_METATYPE(NetworkOnlineProbe::Interface)

namespace {

// Addresses are parsed from text. QHostAddress turns text it cannot parse into a null address
// without an error, so a typo in a row would quietly test something else.
Interface interface(bool up, bool running, bool loopback, const QStringList &addresses) {
    Interface out{up, running, loopback, {}};
    for (const QString &address : addresses)
        out.addresses << QHostAddress(address);
    return out;
}

const Interface Loopback = interface(true, true, true, {"127.0.0.1", "::1"});

} // namespace

// When the machine counts as online for an automatic update check: the system's reachability
// where it has one, otherwise the state of its network interfaces.
class TestNetworkOnlineProbe : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rule_data();
    void rule();
};

void TestNetworkOnlineProbe::rule_data() {
    QTest::addColumn<Reachability>("reachability");
    QTest::addColumn<QList<Interface>>("interfaces");
    QTest::addColumn<bool>("online");

    const Interface wired = interface(true, true, false, {"192.168.1.20", "fe80::1"});
    const QList<Interface> connected{Loopback, wired};

    // The system's answer decides, whatever the interfaces look like.
    QTest::newRow("system: online") << Reachability::Online << QList<Interface>{Loopback} << true;
    QTest::newRow("system: site network") << Reachability::Site << QList<Interface>{} << true;
    QTest::newRow("system: local link only") << Reachability::Local << connected << false;
    QTest::newRow("system: disconnected") << Reachability::Disconnected << connected << false;

    // No answer from the system: the interfaces decide.
    const Reachability unknown = Reachability::Unknown;
    QTest::newRow("wired, with an address") << unknown << connected << true;
    QTest::newRow("IPv6 global address only")
        << unknown << QList<Interface>{Loopback, interface(true, true, false, {"2001:db8::5"})}
        << true;
    QTest::newRow("loopback only") << unknown << QList<Interface>{Loopback} << false;
    QTest::newRow("no interfaces") << unknown << QList<Interface>{} << false;
    // The address would count on a running interface, so the running flag alone makes this row
    // offline.
    QTest::newRow("cable out (up, not running)")
        << unknown << QList<Interface>{Loopback, interface(true, false, false, {"192.168.1.20"})}
        << false;
    QTest::newRow("interface down")
        << unknown << QList<Interface>{Loopback, interface(false, false, false, {"10.0.0.2"})}
        << false;
    QTest::newRow("up without an address")
        << unknown << QList<Interface>{Loopback, interface(true, true, false, {})} << false;
    QTest::newRow("link-local addresses only")
        << unknown
        << QList<Interface>{Loopback, interface(true, true, false, {"169.254.3.4", "fe80::1"})}
        << false;
    QTest::newRow("a second loopback address")
        << unknown << QList<Interface>{interface(true, true, true, {"127.0.1.1"})} << false;
    // Same address as the row above but without the loopback flag, so the address itself has to be
    // examined too.
    QTest::newRow("loopback address on another interface")
        << unknown << QList<Interface>{interface(true, true, false, {"127.0.1.1"})} << false;
    QTest::newRow("one of several interfaces connected")
        << unknown
        << QList<Interface>{Loopback, interface(false, false, false, {}),
                            interface(true, true, false, {"10.1.2.3"})}
        << true;
}

void TestNetworkOnlineProbe::rule() {
    QFETCH(Reachability, reachability);
    QFETCH(QList<Interface>, interfaces);
    QFETCH(bool, online);
    QCOMPARE(NetworkOnlineProbe::countsAsOnline(reachability, interfaces), online);
}

VANTIRO_TEST_CLASS(TestNetworkOnlineProbe)

#include "TestNetworkOnlineProbe.moc"
