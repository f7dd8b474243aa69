/*
 * Feeds made-up counter samples to AlertRule::judge under a fixed clock and compares the whole
 * text of the alert, an empty text standing for no alert. The generated counters restart at
 * midnight and grow by a rate per 10 minutes, so most of what sets the cases apart is the rate
 * given for today. Each data function supplies the rows that the test of the same stem fetches.
 * The text helpers are also called directly, and AlertThrottle is put through calls whose order
 * matters, because it remembers what it let through.
 */
#include "TestClass.h"

#include "history/AlertRule.h"
#include "history/AlertThrottle.h"

#include <QTest>
#include <functional>

namespace {

constexpr qint64 Day = 86400;
// The spacing of the generated samples; judge() also places the last report this far before its
// now.
constexpr qint64 Step = 600;
// A Friday, 14:00 UTC (the tests' time zone).
constexpr qint64 Now = 1800000000 - 8 * 3600 + 14 * 3600;

using Rate = std::function<qint64(qint64 time)>; // the rise of the 10 minutes ending at time

// Daytime traffic: rate per 10 minutes from 08:00 to 22:00, none at night.
Rate daytime(qint64 rate) {
    // The rate is captured by value because the returned function outlives this call.
    return [rate](qint64 time) {
        // Unix days begin at midnight UTC, so the remainder is the time of day in seconds. 08:00
        // counts and 22:00 does not, which makes 84 steps; at a rate of 6 a full day rises by 504.
        const qint64 clock = time % Day;
        return clock >= 8 * 3600 && clock < 22 * 3600 ? rate : 0;
    };
}

// A counter that starts from 0 at midnight, sampled every 10 minutes for days up to Now, a
// sample written only when it changed; today's rates from todayRate.
std::vector<AlertRule::Point> series(int days, const Rate &rate, const Rate &todayRate) {
    std::vector<AlertRule::Point> points;
    qint64 value = 0;
    const qint64 today = Now - Now % Day;
    for (qint64 time = Now - days * Day; time <= Now; time += Step) {
        const qint64 before = value;
        // The reset comes before the rise is added, so the midnight sample holds its own step
        // only. With a rate of 6 the counter falls from 504 to 0 here, and that fall is written as
        // a change.
        if (time % Day == 0)
            value = 0;
        // Only today follows todayRate, so a case can bend today without touching the days that
        // make up the usual.
        value += time >= today ? todayRate(time) : rate(time);
        // The first sample is written even when it is 0, so that the series has a value to start
        // from.
        if (points.empty() || value != before)
            points.push_back({time, value});
    }
    return points;
}

} // namespace

// The alert rule against a table of series, with the clock given.
class TestAlertRule : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void judge_data();
    void judge();
    void durationTexts();
    void lastStretchTexts();
    void siteNamesAreNoPlaceholders_data();
    void siteNamesAreNoPlaceholders();
    void countersOf19Digits_data();
    void countersOf19Digits();
    void oncePerSiteAndKindIn12Hours();
};

void TestAlertRule::judge_data() {
    QTest::addColumn<std::vector<AlertRule::Point>>("samples");
    QTest::addColumn<bool>("firstReport");
    QTest::addColumn<qint64>("now");
    QTest::addColumn<QString>("expected"); // empty: no alert

    const Rate usual = daytime(6);
    QTest::newRow("normal day") << series(8, usual, usual) << false << Now << QString();
    // A rise of 8 where 6 is usual is too small a difference for an alert.
    QTest::newRow("noise") << series(8, usual, [](qint64 t) {
        return t == Now ? 8 : daytime(6)(t);
    }) << false << Now << QString();
    // The last step rises by 30 where the days before rose by 6, hence the factor of 5 in the
    // text.
    QTest::newRow("spike")
        << series(8, usual, [](qint64 t) { return t == Now ? 30 : daytime(6)(t); }) << false << Now
        << QStringLiteral("www.example.com: 5\u00D7 the usual page views in the last 10 minutes");
    // The same samples as in "spike"; only the missing last report keeps the alert back.
    QTest::newRow("spike at the first report of a run")
        << series(8, usual, [](qint64 t) { return t == Now ? 30 : daytime(6)(t); }) << true << Now
        << QString();
    QTest::newRow("drop") << series(8, daytime(12),
                                    [](qint64 t) { return t == Now ? 2 : daytime(12)(t); })
                          << false << Now
                          << QStringLiteral(
                                 "www.example.com: page views fell to 2 in the last 10 minutes, "
                                 "where 12 are usual");
    // The first step without a rise is 11:30, so the last rise is at 11:20, 2 hours and 40 minutes
    // before 14:00. The text names the 2 whole hours, and 72 is what they usually bring: 12 steps
    // of 6.
    QTest::newRow("silence")
        << series(8, usual,
                  [](qint64 t) { return t % Day >= 11 * 3600 + 1800 ? 0 : daytime(6)(t); })
        << false << Now
        << QStringLiteral("www.example.com: no page views for 2 hours, when there usually are "
                          "about 72; is the site's tracking still in place?");
    // Now is 02:00 here. Nothing has risen since 21:50, but the nights before were just as still.
    QTest::newRow("quiet at night")
        << series(8, usual, usual) << false << Now - 12 * 3600 << QString();
    // The same jump to 30 as in "spike", but two days of samples are too few to tell what is
    // usual.
    QTest::newRow("new site") << series(2, usual, [](qint64 t) {
        return t == Now ? 30 : daytime(6)(t);
    }) << false << Now << QString();
    QTest::newRow("no history") << std::vector<AlertRule::Point>() << false << Now << QString();
}

void TestAlertRule::judge() {
    QFETCH(std::vector<AlertRule::Point>, samples);
    QFETCH(bool, firstReport);
    QFETCH(qint64, now);
    QFETCH(QString, expected);
    // "quiet at night" looks at the series up to its own now.
    std::vector<AlertRule::Point> seen;
    for (const AlertRule::Point &point : samples)
        if (point.time <= now)
            seen.push_back(point);
    // No value stands for the first report of a run; otherwise the report before this one came 10
    // minutes ago.
    const std::optional<qint64> lastReport =
        firstReport ? std::nullopt : std::optional<qint64>(now - Step);
    const auto alert = AlertRule::judge(QStringLiteral("www.example.com"), seen, lastReport, now,
                                        AlertRule::DefaultFactor, QStringLiteral("page views"));
    QCOMPARE(alert ? alert->text : QString(), expected);
}

void TestAlertRule::durationTexts() {
    QCOMPARE(AlertRule::durationText(600), QStringLiteral("10 minutes"));
    // A single unit goes without its number, so that it fits after "the last".
    QCOMPARE(AlertRule::durationText(60), QStringLiteral("minute"));
    QCOMPARE(AlertRule::durationText(3600), QStringLiteral("hour"));
    // 7300 seconds are 2 hours and 100 seconds; the rest is left out of the text.
    QCOMPARE(AlertRule::durationText(7300), QStringLiteral("2 hours"));
}

void TestAlertRule::lastStretchTexts() {
    // Whole, so that a translation can bend the words around the number.
    QCOMPARE(AlertRule::lastStretchText(600), QStringLiteral("the last 10 minutes"));
    QCOMPARE(AlertRule::lastStretchText(60), QStringLiteral("the last minute"));
    QCOMPARE(AlertRule::lastStretchText(3600), QStringLiteral("the last hour"));
    QCOMPARE(AlertRule::lastStretchText(7300), QStringLiteral("the last 2 hours"));
}

void TestAlertRule::siteNamesAreNoPlaceholders_data() {
    QTest::addColumn<std::vector<AlertRule::Point>>("samples");
    QTest::addColumn<QString>("expected");
    QTest::newRow("spike") << series(8, daytime(6),
                                     [](qint64 t) { return t == Now ? 30 : daytime(6)(t); })
                           << QStringLiteral("%1 %2 %5: 5\u00D7 the usual page views in the last "
                                             "10 minutes");
    QTest::newRow("drop") << series(8, daytime(12),
                                    [](qint64 t) { return t == Now ? 2 : daytime(12)(t); })
                          << QStringLiteral("%1 %2 %5: page views fell to 2 in the last 10 "
                                            "minutes, where 12 are usual");
}

void TestAlertRule::siteNamesAreNoPlaceholders() {
    QFETCH(std::vector<AlertRule::Point>, samples);
    QFETCH(QString, expected);
    // The name is made of QString::arg markers and must come out unchanged. If the text were
    // filled by chained arg() calls, a later value would replace a marker inside the name already
    // put in.
    const auto alert = AlertRule::judge(QStringLiteral("%1 %2 %5"), samples, Now - Step, Now,
                                        AlertRule::DefaultFactor, QStringLiteral("page views"));
    QCOMPARE(alert ? alert->text : QString(), expected);
}

void TestAlertRule::countersOf19Digits_data() {
    QTest::addColumn<qint64>("usual");
    QTest::addColumn<qint64>("last");
    QTest::addColumn<qint64>("sinceLastReport");
    QTest::addColumn<QString>("expected");
    // A qint64 ends near 9.22e18. The 20 minutes since the last report hold two rises of 9e18,
    // whose sum of 18e18 does not fit; as the rate is the usual one, no alert may come of it.
    QTest::newRow("rises summed past the largest number")
        << qint64(9'000'000'000'000'000'000) << qint64(9'000'000'000'000'000'000) << qint64(1200)
        << QString();
    // 9e18 is only 2.25 times the usual 4e18, so no alert is due, yet 3 times the usual would
    // already be 12e18 and wrap around to a negative threshold.
    QTest::newRow("factor times the usual past the largest number")
        << qint64(4'000'000'000'000'000'000) << qint64(9'000'000'000'000'000'000) << qint64(600)
        << QString();
    QTest::newRow("spike")
        << qint64(1'000'000'000'000'000'000) << qint64(9'000'000'000'000'000'000) << qint64(600)
        << QStringLiteral("www.example.com: 9\u00D7 the usual page views in the last 10 minutes");
}

// A counter that rises by usual and starts again from 0 every 5 minutes (so each 10 minutes
// rise by usual), for 8 days up to Now, where it stands at last.
void TestAlertRule::countersOf19Digits() {
    QFETCH(qint64, usual);
    QFETCH(qint64, last);
    QFETCH(qint64, sinceLastReport);
    QFETCH(QString, expected);
    std::vector<AlertRule::Point> samples;
    int k = 0;
    // Even steps stand at usual and odd ones at 0. The 8 days hold 2304 steps, so the last one, 5
    // minutes before Now, is odd and leaves the counter at 0.
    for (qint64 time = Now - 8 * Day; time < Now; time += Step / 2)
        samples.push_back({time, k++ % 2 == 0 ? usual : 0});
    // Coming after a 0, this sample makes the whole of last the rise of the final 10 minutes.
    samples.push_back({Now, last});
    const auto alert =
        AlertRule::judge(QStringLiteral("www.example.com"), samples, Now - sinceLastReport, Now,
                         AlertRule::DefaultFactor, QStringLiteral("page views"));
    QCOMPARE(alert ? alert->text : QString(), expected);
}

void TestAlertRule::oncePerSiteAndKindIn12Hours() {
    AlertThrottle throttle;
    const QString site = QStringLiteral("www.example.com");
    QVERIFY(throttle.allow(site, AlertRule::Kind::Spike, Now));
    // Being refused must not start the 12 hours again, or the last call below, one hour after this
    // one, would be refused too.
    QVERIFY(!throttle.allow(site, AlertRule::Kind::Spike, Now + 11 * 3600));
    // The other kind has its own 12 hours, and so has the other site in the next call.
    QVERIFY(throttle.allow(site, AlertRule::Kind::Drop, Now + 600));
    QVERIFY(throttle.allow(QStringLiteral("shop.example.com"), AlertRule::Kind::Spike, Now));
    // The limit itself is allowed: exactly 12 hours after the first alert the next may go out.
    QVERIFY(throttle.allow(site, AlertRule::Kind::Spike, Now + 12 * 3600));
}

VANTIRO_TEST_CLASS(TestAlertRule)

#include "TestAlertRule.moc"
