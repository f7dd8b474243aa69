#include "HistoryTests.h"
#include "TestClass.h"

#include "history/ReportSnapshotTaker.h"
#include "report/ReportTreeModel.h"

#include <QSignalSpy>
#include <QTest>

namespace {

constexpr qint64 Now = 1800000000;
constexpr int Sites = 5;

// Sites site0.example to site4.example with two rows each; counters base + 10 * site + row.
void fill(ReportTreeModel &model, qint64 base) {
    fillTree(model, Sites, base);
}

// The snapshot as lines "site/label: first counter", in its order.
QStringList linesOf(const ReportSnapshot &snapshot) {
    QStringList lines;
    for (const ReportSnapshot::Site &site : snapshot.sites)
        for (const NodeRecord &row : site.rows)
            lines << site.name + QLatin1Char('/') + row.text(0).toString() + QStringLiteral(": ") +
                         row.text(1).toString();
    return lines;
}

// A tree of Sites sites with counters from 100, and a taker that takes one site a piece.
struct Taking {
    ReportTreeModel model;
    ReportSnapshotTaker taker;
    QSignalSpy taken{&taker, &ReportSnapshotTaker::taken};

    Taking() {
        fill(model, 100);
        taker.setSitesPerPiece(1);
    }
};

std::shared_ptr<const ReportSnapshot> takenFrom(QSignalSpy &spy) {
    return spy.at(0).at(0).value<std::shared_ptr<const ReportSnapshot>>();
}

} // namespace

// The report's records are taken a site at a time here, with the event loop running between
// the pieces: what the history gets is always one whole report as the tree holds it.
class TestReportSnapshotTaker : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void takesTheReportInReportOrder();
    void aChangeBetweenPiecesTakesTheNewReport_data();
    void aChangeBetweenPiecesTakesTheNewReport();
    void aNewStartReplacesTheOneUnderWay();
    void aTreeThatGoesAwayGivesNothing();
};

void TestReportSnapshotTaker::takesTheReportInReportOrder() {
    Taking t;
    auto &[model, taker, taken] = t;
    // Sorted by change, the view's order differs from the report's.
    model.setSiteOrder(ReportTreeModel::SiteOrder::ByChange);
    taker.start(model, QStringLiteral("demo"), Now);
    QVERIFY(taker.isTaking());
    QVERIFY(taken.isEmpty());
    QVERIFY(taken.wait());
    QCOMPARE(taken.size(), 1);
    const auto snapshot = takenFrom(taken);
    QCOMPARE(snapshot->account, QStringLiteral("demo"));
    QCOMPARE(snapshot->time, Now);
    QCOMPARE(linesOf(*snapshot), linesOf(ReportSnapshot::of(model, QStringLiteral("demo"), Now)));
    QCOMPARE(linesOf(*snapshot).first(), QStringLiteral("site0.example/Row 0: 100"));
    QCOMPARE(linesOf(*snapshot).last(), QStringLiteral("site4.example/Row 1: 141"));
    QVERIFY(!taker.isTaking());
}

void TestReportSnapshotTaker::aChangeBetweenPiecesTakesTheNewReport_data() {
    QTest::addColumn<bool>("wholeNewReport");
    QTest::addColumn<QString>("lastLine");
    QTest::newRow("a counter changed") << false << QStringLiteral("site4.example/Row 1: 999");
    QTest::newRow("the tree built again") << true << QStringLiteral("site4.example/Row 1: 541");
}

void TestReportSnapshotTaker::aChangeBetweenPiecesTakesTheNewReport() {
    QFETCH(bool, wholeNewReport);
    QFETCH(QString, lastLine);
    Taking t;
    auto &[model, taker, taken] = t;
    taker.start(model, QStringLiteral("demo"), Now);
    // Two pieces taken, then the tree changes under the taker.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QVERIFY(taken.isEmpty());
    if (wholeNewReport) {
        fill(model, 500);
    } else {
        model.setNodeData(model.index(1, 0, model.index(4, 0)),
                          TNodeData{QStringLiteral("Row 1"), QStringLiteral("999"), {}, {}, {}, 1});
        model.setNodeData(model.index(0, 0, model.index(0, 0)),
                          TNodeData{QStringLiteral("Row 0"), QStringLiteral("777"), {}, {}, {}, 1});
    }
    QVERIFY(taken.wait());
    QCOMPARE(taken.size(), 1);
    const QStringList lines = linesOf(*takenFrom(taken));
    QCOMPARE(lines.size(), Sites * 2);
    QCOMPARE(lines.last(), lastLine);
    QCOMPARE(lines, linesOf(ReportSnapshot::of(model, QStringLiteral("demo"), Now)));
}

void TestReportSnapshotTaker::aNewStartReplacesTheOneUnderWay() {
    Taking t;
    auto &[model, taker, taken] = t;
    taker.start(model, QStringLiteral("first"), Now);
    QCoreApplication::processEvents();
    taker.start(model, QStringLiteral("second"), Now + 600);
    QVERIFY(taken.wait());
    QVERIFY(!taken.wait(100));
    QCOMPARE(taken.size(), 1);
    QCOMPARE(takenFrom(taken)->account, QStringLiteral("second"));
    QCOMPARE(takenFrom(taken)->time, Now + 600);
    QCOMPARE(takenFrom(taken)->sites.size(), size_t(Sites));
}

void TestReportSnapshotTaker::aTreeThatGoesAwayGivesNothing() {
    auto model = std::make_unique<ReportTreeModel>();
    fill(*model, 100);
    ReportSnapshotTaker taker;
    taker.setSitesPerPiece(1);
    QSignalSpy taken(&taker, &ReportSnapshotTaker::taken);
    taker.start(*model, QStringLiteral("demo"), Now);
    QCoreApplication::processEvents();
    model.reset();
    QTRY_VERIFY(!taker.isTaking());
    QVERIFY(taken.isEmpty());
}

VANTIRO_TEST_CLASS(TestReportSnapshotTaker)

#include "TestReportSnapshotTaker.moc"
