/*
 * Checks the JSON status of a main window and the lines of text made from it. StatusReadout::of()
 * reads a whole window, snapshot() takes a state, a time and a report tree, and describe() turns
 * such an object into text. One test leads a real window through login, report and logout; the
 * data-driven ones fill a tree by hand or feed describe() with JSON. Objects are compared whole,
 * so a key too many fails a test just as a wrong number does.
 */
#include "MainFormFixture.h"
#include "TestClass.h"

#include "report/ReportTreeModel.h"
#include "report/TTreeViewForm.h"
#include "session/StatusReadout.h"
#include "settings/IniSettings.h"
#include "shell/TrayIcon.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <limits>
#include <optional>

namespace {

// Two sites: www.example.com (Today, then Yesterday) and shop.example.com.
QByteArray twoSites() {
    // The sums expected in followsTheWindow() come from the two Today rows: 1200 + 34 = 1234, 300
    // + 12 = 312, 40 + 3 = 43 and 340 + 15 = 355. The 9999s of Yesterday would spoil each of them
    // if a second row were counted.
    return MainFormFixture::response(
        "summary", "0", "S1", "2", {},
        "<body><site><name>www.example.com</name>"
        "<row><val0>Today</val0><val1>1200</val1><val2>300</val2><val3>40</val3>"
        "<val4>340</val4></row>"
        "<row><val0>Yesterday</val0><val1>9999</val1><val2>9999</val2><val3>9999</val3>"
        "<val4>9999</val4></row></site>"
        "<site><name>shop.example.com</name>"
        "<row><val0>Today</val0><val1>34</val1><val2>12</val2><val3>3</val3><val4>15</val4>"
        "</row></site></body>");
}

// Text that does not parse gives an empty object rather than an error, so a slip in a literal
// shows up as a failed comparison.
QJsonObject json(const char *text) {
    return QJsonDocument::fromJson(text).object();
}

// A site carries a name and no counters, and its last field is 0 where row() has 1.
TNodeData site(const QString &name) {
    return TNodeData{name, {}, {}, {}, {}, 0};
}

// One text fills the three counters after the page views, so a table row needs a single number for
// three expected sums.
TNodeData row(const QString &pageViews, const QString &others) {
    return TNodeData{QStringLiteral("Today"), pageViews, others, others, others, 1};
}

} // namespace

// What "--status" tells of the running copy: the window's state, the time and the totals of
// the report it shows, the trend column's changes; and the lines made of that for people.
class TestStatusReadout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void followsTheWindow();
    void sumsTheFirstRows_data();
    void sumsTheFirstRows();
    void linesForPeople_data();
    void linesForPeople();
    void everyStateHasItsWords();
};

// The states are walked in order in one window: before login, with a report, during the logout and
// after its answer.
void TestStatusReadout::followsTheWindow() {
    MainFormFixture f;
    TMainForm &form = f.create();
    QCOMPARE(StatusReadout::of(form), json(R"({"state":"NotConnected","report":null})"));
    // Asking makes nothing: the report page is made by the first report.
    QVERIFY(!form.findChild<TTreeViewForm *>());

    f.logIn();
    // The timer's handler is called directly, which saves waiting for the timer; the answer to the
    // report request can then be given at once.
    form.LoginTimerTimer();
    f.respond(twoSites());
    // The expected time is read back from the tray icon, as the moment the report arrives is not
    // known beforehand. The readout has to agree with it.
    const QDateTime time = form.trayIcon().state().lastReport;
    QVERIFY(time.isValid());
    QJsonObject expected = json(R"({"state":"LoggedIn","report":{"sites":2,
        "totals":{"pageViews":1234,"uniqueVisitors":312,"returnVisitors":43,"totalVisitors":355},
        "changes":{}}})");
    // value() returns a copy, so the time is added to that copy and the copy is put back under the
    // same key.
    QJsonObject report = expected.value(u"report").toObject();
    // A local time is written in ISO form without its offset. Converting it to a fixed offset
    // first makes the text carry one, such as +01:00.
    report.insert(u"time", time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate));
    expected.insert(u"report", report);
    QCOMPARE(StatusReadout::of(form), expected);

    // A logout empties the tree, its end hides it.
    form.BtnLogoutClick();
    QCOMPARE(StatusReadout::of(form), json(R"({"state":"LoggingOut","report":null})"));
    f.respond(MainFormFixture::response("logout", "0", {}));
    QCOMPARE(StatusReadout::of(form), json(R"({"state":"LoggedOff","report":null})"));
}

// In the row of texts that are no plain integers, "1,234", "n/a" and "-5" are passed over and 12
// remains; of the others " 1" and "+3" drop out, which leaves 2 + 4 = 6. In the last row the page
// views would reach one more than the largest number and stay at it, and the changes, (min + 1) -
// 2, would fall one below the smallest and stay at that.
void TestStatusReadout::sumsTheFirstRows_data() {
    // Per site: its first row's page views and other counters ("" for a site without rows),
    // and its change as the trend column knows it.
    QTest::addColumn<QStringList>("pageViews");
    QTest::addColumn<QStringList>("others");
    QTest::addColumn<QList<std::optional<qint64>>>("changes");
    QTest::addColumn<QByteArray>("report"); // "totals" and "changes"
    // An empty optional stands for a change that is not known, which differs from a change of 0.
    const std::optional<qint64> unknown;
    // The unknown change is skipped and does not make the sum unknown: 5 - 8 = -3.
    QTest::newRow("changes of the sites that have one")
        << QStringList{"10", "20", "30"} << QStringList{"1", "2", "3"}
        << QList<std::optional<qint64>>{5, unknown, -8}
        << QByteArray(R"("totals":{"pageViews":60,"uniqueVisitors":6,"returnVisitors":6,)"
                      R"("totalVisitors":6},"changes":{"pageViews":-3})");
    // Without a single known change "changes" stays an empty object; a 0 there would claim that
    // nothing had moved.
    QTest::newRow("no change known")
        << QStringList{"7"} << QStringList{"0"} << QList<std::optional<qint64>>{unknown}
        << QByteArray(R"("totals":{"pageViews":7,"uniqueVisitors":0,)"
                      R"("returnVisitors":0,"totalVisitors":0},)"
                      R"("changes":{})");
    // The service's texts are shown as they came; only plain integers are summed.
    QTest::newRow("counters that are no plain integers")
        << QStringList{"1,234", "n/a", "-5", "12"} << QStringList{" 1", "2", "+3", "4"}
        << QList<std::optional<qint64>>{unknown, unknown, unknown, unknown}
        << QByteArray(R"("totals":{"pageViews":12,"uniqueVisitors":6,"returnVisitors":6,)"
                      R"("totalVisitors":6},"changes":{})");
    // The site without rows adds nothing to the totals but still counts in "sites", and its change
    // of 4 is summed as well.
    QTest::newRow("a site without rows")
        << QStringList{"3", ""} << QStringList{"1", ""} << QList<std::optional<qint64>>{unknown, 4}
        << QByteArray(R"("totals":{"pageViews":3,"uniqueVisitors":1,"returnVisitors":1,)"
                      R"("totalVisitors":1},"changes":{"pageViews":4})");
    // The largest 64-bit number, 9223372036854775807, as JSON's double.
    QTest::newRow("sums stop at the largest number")
        << QStringList{"9223372036854775807", "1"} << QStringList{"1", "1"}
        << QList<std::optional<qint64>>{std::numeric_limits<qint64>::min() + 1, -2}
        << QByteArray(R"("totals":{"pageViews":9223372036854775807,"uniqueVisitors":2,)"
                      R"("returnVisitors":2,"totalVisitors":2},)"
                      R"("changes":{"pageViews":-9223372036854775808})");
}

// Builds the tree a table row describes, takes a snapshot of it and compares that with the row's
// JSON put into a common frame.
void TestStatusReadout::sumsTheFirstRows() {
    QFETCH(QStringList, pageViews);
    QFETCH(QStringList, others);
    QFETCH(QList<std::optional<qint64>>, changes);
    QFETCH(QByteArray, report);
    // Declared before the settings and the tree, so the folder is removed after both are gone.
    QTemporaryDir folder;
    IniSettings settings;
    settings.setIniFile(folder.filePath(QStringLiteral("vantiro.ini")));
    TTreeViewForm tree(settings, [](const QString &) {});
    tree.show();
    auto trends = std::make_shared<TrendTable>();
    for (qsizetype i = 0; i < pageViews.size(); ++i) {
        const QModelIndex node = tree.addSite();
        tree.SetNodeData(node, site(QStringLiteral("site%1.example").arg(i)));
        // An empty text leaves the site without any row, not with a row of empty counters.
        if (!pageViews[i].isEmpty()) {
            tree.SetNodeData(tree.addRow(node), row(pageViews[i], others[i]));
            // Later rows do not count.
            tree.SetNodeData(tree.addRow(node),
                             row(QStringLiteral("1000"), QStringLiteral("1000")));
        }
        // Added for a site without rows too, so that entry i of the table stays with site i.
        trends->push_back({RowTrend{{}, changes[i]}});
    }
    tree.model()->setTrends(trends);
    // A fixed offset of 3600 seconds gives +01:00 in the expected text whatever the time zone of
    // the machine.
    const QDateTime time(QDate(2027, 1, 3), QTime(13, 30, 5), Qt::OffsetFromUTC, 3600);

    // State and time are passed in, so Retrying can be tested without a session or an outage.
    const QJsonObject status = StatusReadout::snapshot(SessionState::Retrying, time, &tree);

    const QJsonObject expected = json(R"({"state":"Retrying","report":{)"
                                      R"("time":"2027-01-03T13:30:05+01:00","sites":)" +
                                      QByteArray::number(pageViews.size()) + ',' + report + "}}");
    // Catches a slip in a table row's JSON, which json() would turn into an empty object.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(status, expected);
}

// "%T" holds the place of the report's time, which linesForPeople() fills in. In the row of
// another version the unreadable time is dropped from its line, "many" sites become 0, and neither
// the text "lots" nor the unknown "visits" gets a line.
void TestStatusReadout::linesForPeople_data() {
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QString>("lines");
    QTest::newRow("logged in, with a change")
        << QByteArray(R"({"state":"LoggedIn","report":{"time":"2027-01-03T13:30:05Z","sites":2,)"
                      R"("totals":{"pageViews":1234,"uniqueVisitors":312,"returnVisitors":43,)"
                      R"("totalVisitors":355},"changes":{"pageViews":152}}})")
        << QStringLiteral("Vantiro Viewer: logged in\n"
                          "Report of %T; sites: 2\n"
                          "Page Views: 1,234 (+152)\n"
                          "Unique Visitors: 312\n"
                          "Return Visitors: 43\n"
                          "Total Visitors: 355\n");
    // A fall carries its own minus sign, where a rise is given a plus. Counters absent from
    // "totals" get no line.
    QTest::newRow("a fall")
        << QByteArray(R"({"state":"Retrying","report":{"time":"2027-01-03T13:30:05Z","sites":1,)"
                      R"("totals":{"pageViews":7},"changes":{"pageViews":-3}}})")
        << QStringLiteral("Vantiro Viewer: cannot reach Vantiro, trying again\n"
                          "Report of %T; sites: 1\n"
                          "Page Views: 7 (-3)\n");
    QTest::newRow("no report") << QByteArray(R"({"state":"LoggedOff","report":null})")
                               << QStringLiteral("Vantiro Viewer: logged off\n"
                                                 "No report is shown.\n");
    // A copy of another version: what is not known is said by name or left out.
    QTest::newRow("a state of another version")
        << QByteArray(R"({"state":"Dreaming","report":{"time":"yesterday","sites":"many",)"
                      R"("totals":{"pageViews":"lots","visits":3},"changes":[]}})")
        << QStringLiteral("Vantiro Viewer: Dreaming\n"
                          "Report; sites: 0\n");
    // A missing report reads like a null one, and a missing state leaves nothing after the colon.
    QTest::newRow("nothing at all") << QByteArray("{}")
                                    << QStringLiteral("Vantiro Viewer: \n"
                                                      "No report is shown.\n");
}

void TestStatusReadout::linesForPeople() {
    QFETCH(QByteArray, status);
    QFETCH(QString, lines);
    // Holds the default locale in force now. The grouping in "1,234" and the form of the date
    // follow the default, hence the switch to British English around describe().
    const QLocale before;
    const QLocale british(QLocale::English, QLocale::UnitedKingdom);
    QLocale::setDefault(british);
    const QString text = StatusReadout::describe(json(status));
    // Put back before the comparison, because a failing QCOMPARE leaves the function at once and
    // later tests would run with the British locale.
    QLocale::setDefault(before);
    // The report's time in this machine's time zone.
    const QDateTime time =
        QDateTime::fromString(QStringLiteral("2027-01-03T13:30:05Z"), Qt::ISODate).toLocalTime();
    QCOMPARE(text, QString(lines).replace(QStringLiteral("%T"),
                                          british.toString(time, QLocale::ShortFormat)));
}

// Counts through the enumeration from 0 to Ending, so it relies on Ending being the last state and
// on the values having no gaps. A state added before Ending is covered without a change here.
void TestStatusReadout::everyStateHasItsWords() {
    QStringList texts;
    for (int i = 0; i <= int(SessionState::Ending); ++i) {
        const QString name = sessionStateName(SessionState(i));
        const QString text = StatusReadout::describe(QJsonObject{{QStringLiteral("state"), name}})
                                 .section(u'\n', 0, 0);
        // describe() falls back on the bare name for a state it has no words for, as with
        // "Dreaming" above, so a first line ending in the name means that the words are lacking.
        QVERIFY2(!text.endsWith(name), qPrintable(text));
        texts << text;
    }
    // Two states sharing the same words would shorten the list and fail the count below.
    texts.removeDuplicates();
    QCOMPARE(texts.size(), int(SessionState::Ending) + 1);
}

VANTIRO_TEST_CLASS(TestStatusReadout)

#include "TestStatusReadout.moc"
