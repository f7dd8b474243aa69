#include "MainFormFixture.h"
#include "TestClass.h"

#include "history/HistoryController.h"
#include "history/HistoryRecorder.h"
#include "history/HistoryStore.h"
#include "history/ReportSnapshot.h"
#include "report/NodeRecord.h"
#include "report/ReportTreeModel.h"
#include "report/TTreeViewForm.h"
#include "shell/DesktopAlert.h"

#include <QCheckBox>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTreeView>

namespace {

// Only the page views vary; the other three counters stay at 2, 3 and 4, so two replies with the
// same argument carry the same row. The argument goes into the XML unescaped, so pass plain
// digits.
QByteArray summary(const QByteArray &pageViews) {
    return MainFormFixture::response(
        "summary", "0", "S1", "1", {},
        "<body><site><name>www.example.com</name><row><val0>Today</val0><val1>" + pageViews +
            "</val1><val2>2</val2><val3>3</val3><val4>4</val4></row></site></body>");
}

// Returns the first column of the query's first row as a number, so other SQL can fetch a counter
// instead of a count. The result stays -1 if opening or the query fails or there is no row, which
// keeps a failure apart from an empty table's 0.
qint64 sampleCount(const QString &path,
                   const QString &sql = QStringLiteral("SELECT COUNT(*) FROM samples")) {
    // The inner block ends the life of the query and the database object before removeDatabase();
    // with either still alive, Qt warns that the connection is in use. The named connection leaves
    // the default one alone.
    qint64 count = -1;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("look"));
        db.setDatabaseName(path);
        QSqlQuery query(db);
        if (db.open() && query.exec(sql) && query.next())
            count = query.value(0).toLongLong();
        // Releases the statement, so that close() does not meet a query that is still active.
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("look"));
    return count;
}

// A week and a day of the account's "Today" rising by one every half hour, then standing still
// for the last three hours at its last value, which is returned.
qint64 writeAStandStill(const QString &path, qint64 now) {
    HistoryStore store(path);
    if (!store.open())
        return -1;
    constexpr qint64 Step = 1800;
    const qint64 start = now - 8 * 24 * 3600;
    const qint64 still = now - 3 * 3600;
    qint64 value = 0;
    // Start lies 691200 seconds back, so pass 383 falls on now - 1800 and is the last; pass 384
    // would fall on now itself, which the 60 seconds shut out. The present is left to the report
    // the test sends.
    for (qint64 time = start; time <= now - 60; time += Step) {
        // The last rise comes at pass (691200 - 10800) / 1800 = 378, the value returned; passes
        // 379 to 383 repeat it.
        if (time <= still)
            value = (time - start) / Step;
        const QString text = QString::number(value);
        ReportSnapshot report{QStringLiteral("demo"), time, {}};
        // Site and row carry the names that summary() sends, so the window's own report continues
        // this series. One text serves all four counters, which therefore stand still together.
        report.sites.push_back(
            {QStringLiteral("www.example.com"),
             {NodeRecord(TNodeData{QStringLiteral("Today"), text, text, text, text, 1})}});
        if (store.write(report) < 0)
            return -1;
    }
    return value;
}

} // namespace

// The main window keeps every report in the history beside its settings file, shows the
// trends, and goes on without the history when its file cannot be used.
class TestReportHistory : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keepsReportsAndShowsTrends();
    void damagedFileIsSetAside();
    void settingsSwitchAndForget();
    void smartAlertGoesOutAsTheReportAlert();
};

void TestReportHistory::keepsReportsAndShowsTrends() {
    MainFormFixture f;
    TMainForm &form = f.create();
    QCOMPARE(form.history().path(), f.folder.filePath(QStringLiteral("history.sqlite")));
    f.logIn();
    // Calling the timer's handler directly asks for the first report without waiting for the
    // timer.
    form.LoginTimerTimer();
    f.respond(summary("10"));
    QCOMPARE(f.statusPanel(1).left(11), QStringLiteral("Generated: "));
    QVERIFY(form.history().recorder());
    // The spy starts only after the reply was handled, and wait() needs a signal that comes while
    // it runs: the recording has to finish from the event loop, not inside respond().
    QSignalSpy recorded(form.history().recorder(), &HistoryRecorder::recorded);
    QVERIFY(recorded.wait());
    // The signal's argument is the number of rows written; over the three reports of this test it
    // is 1, 0 and 1.
    QCOMPARE(recorded.at(0).at(0).toInt(), 1);
    // The trend column shows the row's first sample.
    const ReportTreeModel *model = form.TreeViewForm().model();
    const QModelIndex site = model->index(0, ReportTreeModel::TrendColumn);
    QTRY_VERIFY(site.data(ReportTreeModel::TrendRole).isValid());
    QCOMPARE(site.data(ReportTreeModel::TrendRole).value<RowTrend>().points, QList<double>{10});
    QVERIFY(!form.TreeViewForm().VST()->isColumnHidden(ReportTreeModel::TrendColumn));

    // The same report again writes nothing; a changed one its row.
    form.BtnRefreshClick();
    f.respond(summary("10"));
    QVERIFY(recorded.wait());
    QCOMPARE(recorded.at(1).at(0).toInt(), 0);
    form.BtnRefreshClick();
    f.respond(summary("12"));
    QVERIFY(recorded.wait());
    QCOMPARE(recorded.at(2).at(0).toInt(), 1);
    // Reports within one second keep the last one's counters.
    QCOMPARE(sampleCount(form.history().path(),
                         QStringLiteral("SELECT n1 FROM samples ORDER BY time DESC LIMIT 1")),
             12);
    QVERIFY(!f.control<QLabel>("HistoryStatus")->isVisible());
}

// A damaged file is set aside under a name that says so and a new history begins with the
// report: one line tells it, its tooltip whole; the reports go on.
void TestReportHistory::damagedFileIsSetAside() {
    MainFormFixture f;
    QFile file(f.folder.filePath(QStringLiteral("history.sqlite")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, '#'));
    file.close();
    TMainForm &form = f.create();
    form.show();
    f.logIn();
    form.LoginTimerTimer();
    f.respond(summary("10"));
    QCOMPARE(f.statusPanel(1).left(11), QStringLiteral("Generated: "));
    QVERIFY(form.history().recorder());
    QSignalSpy recorded(form.history().recorder(), &HistoryRecorder::recorded);
    QVERIFY(recorded.wait());
    QCOMPARE(recorded.at(0).at(0).toInt(), 1);
    auto *line = f.control<QLabel>("HistoryStatus");
    QVERIFY(line->isVisible());
    QVERIFY2(line->text().startsWith(QStringLiteral("History begun anew: ")),
             qPrintable(line->text()));
    QVERIFY2(line->toolTip().contains(QStringLiteral("not a database")),
             qPrintable(line->toolTip()));
    QFile aside(f.folder.filePath(QStringLiteral("history.sqlite.damaged-") +
                                  QDate::currentDate().toString(Qt::ISODate)));
    QVERIFY2(aside.open(QIODevice::ReadOnly), qPrintable(aside.fileName()));
    QCOMPARE(aside.readAll(), QByteArray(4096, '#'));
    // Later reports load as before.
    form.BtnRefreshClick();
    f.respond(summary("11"));
    QCOMPARE(form.TreeViewForm()
                 .nodeData(form.TreeViewForm().firstChild(form.TreeViewForm().firstSite()))
                 .PageViews,
             QStringLiteral("11"));
    QVERIFY(f.dialogs.boxes.isEmpty());
}

void TestReportHistory::settingsSwitchAndForget() {
    MainFormFixture f;
    TMainForm &form = f.create();
    auto *keep = f.control<QCheckBox>("ChkKeepHistory");
    QVERIFY(keep->isChecked());
    QVERIFY(!f.control<QCheckBox>("ChkSmartAlerts")->isChecked());
    f.logIn();
    form.LoginTimerTimer();
    f.respond(summary("10"));
    QSignalSpy recorded(form.history().recorder(), &HistoryRecorder::recorded);
    QVERIFY(recorded.wait());

    keep->click();
    QVERIFY(f.iniText().contains("keephistory=0"));
    QVERIFY(form.TreeViewForm().VST()->isColumnHidden(ReportTreeModel::TrendColumn));
    // This report of 20 arrives while keeping is off, so the count further down finds only the 10
    // from before.
    form.BtnRefreshClick();
    f.respond(summary("20"));
    keep->click();
    QVERIFY(f.iniText().contains("keephistory=1"));

    // Forget asks first; no keeps everything.
    f.dialogs.answers = {false, true};
    f.control<QPushButton>("BtnForgetHistory")->click();
    QCOMPARE(f.dialogs.boxes.size(), 1);
    QCOMPARE(f.dialogs.boxes.at(0).caption, QStringLiteral("Forget History"));
    QSignalSpy forgotten(form.history().recorder(), &HistoryRecorder::forgotten);
    QCOMPARE(sampleCount(form.history().path()), 1); // the report made while off is not kept
    f.control<QPushButton>("BtnForgetHistory")->click();
    // The recorder's signal, not the click, tells that the samples are gone, so the table is
    // counted only after it.
    QVERIFY(forgotten.wait());
    QCOMPARE(sampleCount(form.history().path()), 0);
}

void TestReportHistory::smartAlertGoesOutAsTheReportAlert() {
    MainFormFixture f;
    const qint64 still = writeAStandStill(f.folder.filePath(QStringLiteral("history.sqlite")),
                                          QDateTime::currentSecsSinceEpoch());
    QVERIFY(still > 0);
    TMainForm &form = f.create();
    f.control<QCheckBox>("ChkSmartAlerts")->click();
    QVERIFY(f.iniText().contains("smartalerts=1"));
    f.logIn();
    form.LoginTimerTimer();
    // The site's counter has not moved for three hours, where it usually rises by 4 in two.
    f.respond(summary(QByteArray::number(still)));
    QTRY_COMPARE(form.desktopAlert().messageText(),
                 QStringLiteral("\n\rwww.example.com: no page views for 2 hours, when there "
                                "usually are about 4; is the site's tracking still in place?"));
    QVERIFY(form.desktopAlert().isShown());
}

VANTIRO_TEST_CLASS(TestReportHistory)

#include "TestReportHistory.moc"
