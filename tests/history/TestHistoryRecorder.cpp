/*
 * Drives HistoryRecorder, once through HistoryController, against real SQLite files in a temporary
 * folder. A test fills a tree model, hands it over with record() and then waits for signals, since
 * the answers come from the recorder's thread; only after that does it look into the file through
 * a connection of its own. Report times are passed in, so nothing waits for real hours to pass.
 * The failure cases prepare the file before the recorder meets it and check both what the user is
 * told and what became of the bytes.
 */
#include "HistoryTests.h"
#include "TestClass.h"

#include "history/HistoryController.h"
#include "history/HistoryRecorder.h"
#include "history/HistoryStore.h"
#include "report/ReportTreeModel.h"
#include "report/TTreeViewForm.h"
#include "settings/IniSettings.h"

#include <QDate>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStatusBar>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr qint64 Now = 1800000000;

// A tree of two sites with two rows each; counters base + 10 * site + row.
void fill(ReportTreeModel &model, qint64 base) {
    // The model is filled afresh, so a second call replaces the counters of the first and keeps
    // the same sites and rows.
    fillTree(model, 2, base);
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray bytesOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The recorder writes on its own thread and answers with the trends; a file it cannot use
// switches it off once, and the report goes on.
class TestHistoryRecorder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so no history carries over
    // from one to the next.
    void init();
    void recordsAndAnswersWithTrends();
    void setsADamagedFileAside_data();
    void setsADamagedFileAside();
    void waitsForALockedFile();
    void newerLayoutIsLeftAloneUntilForgotten();
    void recordsNothingWhileOff();

private:
    // The subfolder is not made by init(). Tests that put a file there themselves must create it
    // first; the others leave that to the history.
    QString path() const { return m_folder->filePath(QStringLiteral("vantiro/history.sqlite")); }
    std::unique_ptr<QTemporaryDir> m_folder;
    IniSettings m_settings;
};

void TestHistoryRecorder::init() {
    // Replacing the pointer deletes the folder of the test before, with its contents.
    m_folder = std::make_unique<QTemporaryDir>();
    m_settings.setIniFile(m_folder->filePath(QStringLiteral("vantiro.ini")));
}

void TestHistoryRecorder::recordsAndAnswersWithTrends() {
    ReportTreeModel model;
    fill(model, 100);
    HistoryRecorder recorder(path());
    QSignalSpy recorded(&recorder, &HistoryRecorder::recorded);
    QSignalSpy trends(&recorder, &HistoryRecorder::trendsReady);
    recorder.record(model, QStringLiteral("demo"), Now - 86400);
    // The model changes while the first report may still be on its way to the other thread, so
    // record() must have taken its own copy. Otherwise both reports would carry the new counters
    // and the second would find no change to write.
    fill(model, 130);
    recorder.record(model, QStringLiteral("demo"), Now);
    QTRY_COMPARE(recorded.size(), 2);
    QCOMPARE(recorded.at(0).at(0).toInt(), 4);
    QCOMPARE(recorded.at(1).at(0).toInt(), 4);
    // Checked without waiting: the trends of a report must have arrived by the time its recorded
    // signal has.
    QCOMPARE(trends.size(), 2);
    const SharedTrendTable table = trends.at(1).at(0).value<SharedTrendTable>();
    QVERIFY(table);
    QCOMPARE(table->size(), size_t(2));
    // Row 1 of site 1 went from 100 + 10 + 1 = 111 to 130 + 10 + 1 = 141 within the day.
    QCOMPARE((*table)[1][1].change, std::optional<qint64>(30));
    // Two reports of four rows, each row changed in the second.
    QCOMPARE(queryValue(path(), QStringLiteral("SELECT COUNT(*) FROM samples")).toInt(), 8);

    // In the tree, a site shows its first row's trend.
    model.setTrends(table);
    const QModelIndex site = model.index(1, ReportTreeModel::TrendColumn);
    QCOMPARE(site.data(ReportTreeModel::TrendRole).value<RowTrend>(), (*table)[1][0]);
    QCOMPARE(model.index(1, ReportTreeModel::TrendColumn, model.index(1, 0))
                 .data(ReportTreeModel::TrendRole)
                 .value<RowTrend>(),
             (*table)[1][1]);
}

void TestHistoryRecorder::setsADamagedFileAside_data() {
    QTest::addColumn<bool>("foreign");
    QTest::newRow("damaged") << false;
    QTest::newRow("another program's database") << true;
}

// A file that is no history is moved aside under a name that says so, and a new history begins
// with the report; the status line says what happened, the tooltip whole.
void TestHistoryRecorder::setsADamagedFileAside() {
    QFETCH(bool, foreign);
    QVERIFY(QDir().mkpath(QFileInfo(path()).absolutePath()));
    if (foreign) {
        const QString name = QStringLiteral("foreign");
        {
            // The connection and its queries live in an inner block because
            // QSqlDatabase::removeDatabase must not be called while objects still use the
            // connection.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path());
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE contacts(name TEXT)")));
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    } else {
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // These bytes lack the header SQLite looks for, so the file is refused as no database,
        // while the other case is a sound database with a table the history does not know.
        file.write(QByteArray(4096, '\x5a'));
    }
    // Read once the writer has closed the file, so that these are its complete bytes.
    const QByteArray before = bytesOf(path());

    TTreeViewForm form(m_settings, [](const QString &) {});
    fillTree(*form.model(), 2, 1);
    QStatusBar bar;
    // The controller gets a fixed clock. It is declared after the form and the status bar and so
    // is destroyed before them.
    HistoryController history(path(), &bar, nullptr, [] { return Now; });
    history.attach(&form);
    history.reportLoaded(QStringLiteral("demo"));
    // The spies need a recorder to connect to, so the test first waits until the controller has
    // one.
    QTRY_VERIFY(history.recorder());
    QSignalSpy recorded(history.recorder(), &HistoryRecorder::recorded);
    QSignalSpy off(history.recorder(), &HistoryRecorder::switchedOff);
    QVERIFY(recorded.wait());
    QCOMPARE(recorded.at(0).at(0).toInt(), 4);
    // Setting a file aside is no reason to switch the history off.
    QCOMPARE(off.size(), 0);
    // The name carries the computer's own date, not that of the clock given to the controller,
    // which stands in 2027.
    const QString aside =
        path() + QStringLiteral(".damaged-") + QDate::currentDate().toString(Qt::ISODate);
    // The old file is moved, not rewritten: its bytes are the same under the new name.
    QCOMPARE(bytesOf(aside), before);
    QCOMPARE(queryValue(path(), QStringLiteral("SELECT COUNT(*) FROM samples")).toInt(), 4);
    QLabel *line = history.statusLabel();
    QVERIFY(!line->isHidden());
    QVERIFY2(line->text().startsWith(QStringLiteral("History begun anew: ")),
             qPrintable(line->text()));
    QVERIFY(line->toolTip().contains(QFileInfo(aside).fileName()));
    QVERIFY(line->toolTip().contains(foreign ? QStringLiteral("another program's database")
                                             : QStringLiteral("not a database")));
}

// Another program holds the file's write lock over a report: the report waits in memory, and
// is written with the next one once the lock is gone.
void TestHistoryRecorder::waitsForALockedFile() {
    ReportTreeModel model;
    {
        // Creates the file in its current layout and closes it, so that the recorder later meets a
        // lock and not a missing file.
        HistoryStore store(path());
        QVERIFY(store.open());
    }
    const QString name = QStringLiteral("locker");
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        other.setDatabaseName(path());
        QVERIFY(other.open());
        QSqlQuery lock(other);
        QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));

        HistoryRecorder recorder(path(), 50);
        QSignalSpy recorded(&recorder, &HistoryRecorder::recorded);
        QSignalSpy notices(&recorder, &HistoryRecorder::noticeChanged);
        QSignalSpy off(&recorder, &HistoryRecorder::switchedOff);
        fill(model, 1);
        recorder.record(model, QStringLiteral("demo"), Now);
        QVERIFY(notices.wait());
        QVERIFY2(notices.at(0).at(0).toString().startsWith(QStringLiteral("History waiting: ")) &&
                     notices.at(0).at(0).toString().contains(QStringLiteral("locked")),
                 qPrintable(notices.at(0).at(0).toString()));
        // Ends the lock without having changed anything in the file.
        QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));

        // Other counters than before, so that all four rows of this report count as changed and
        // must be written too.
        fill(model, 2);
        recorder.record(model, QStringLiteral("demo"), Now + 600);
        QVERIFY(recorded.wait());
        // One signal has come by now, although the file already holds the rows of both reports.
        QCOMPARE(recorded.size(), 1);
        QCOMPARE(off.size(), 0);
        QCOMPARE(queryValue(path(), QStringLiteral("SELECT COUNT(*) FROM samples")).toInt(), 8);
        // The report that waited keeps its own time and is not merged into the later one.
        QCOMPARE(queryValue(path(),
                            QStringLiteral("SELECT COUNT(*) FROM samples WHERE time = %1").arg(Now))
                     .toInt(),
                 4);
        // An empty notice takes back the waiting message. It may arrive after the recorded signal,
        // hence the retry.
        QTRY_COMPARE(notices.last().at(0).toString(), QString());
        other.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// A newer program's history is left alone and the history is off, once; "Forget history"
// removes it and begins a new one.
void TestHistoryRecorder::newerLayoutIsLeftAloneUntilForgotten() {
    QVERIFY(QDir().mkpath(QFileInfo(path()).absolutePath()));
    const QString name = QStringLiteral("newer");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path());
        QVERIFY(db.open());
        // Setting the version is enough to make a database file; it has no tables, only a layout
        // number above the one this program writes.
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version=99")));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    const QByteArray before = bytesOf(path());

    ReportTreeModel model;
    fill(model, 1);
    HistoryRecorder recorder(path());
    QSignalSpy off(&recorder, &HistoryRecorder::switchedOff);
    QSignalSpy recorded(&recorder, &HistoryRecorder::recorded);
    QSignalSpy forgotten(&recorder, &HistoryRecorder::forgotten);
    recorder.record(model, QStringLiteral("demo"), Now);
    QVERIFY(off.wait());
    QVERIFY2(off.at(0).at(0).toString().contains(QStringLiteral("newer version")),
             qPrintable(off.at(0).at(0).toString()));
    QVERIFY(recorder.isSwitchedOff());
    // A report given while the history is off must leave the bytes alone and, as the last check
    // shows, must not announce the switch-off again.
    recorder.record(model, QStringLiteral("demo"), Now + 600);
    QCOMPARE(bytesOf(path()), before);

    // Forgetting has to work while the history is off, since it is the way to turn it on again.
    recorder.forget();
    QVERIFY(forgotten.wait());
    QVERIFY(!recorder.isSwitchedOff());
    // The new file has its layout as soon as forgetting is done, before any report is written.
    QCOMPARE(queryValue(path(), QStringLiteral("PRAGMA user_version")).toInt(),
             HistoryStore::SchemaVersion);
    recorder.record(model, QStringLiteral("demo"), Now + 1200);
    QVERIFY(recorded.wait());
    // The counters are those of the two reports before, yet all four rows are written, because the
    // new history holds nothing to compare them with.
    QCOMPARE(recorded.at(0).at(0).toInt(), 4);
    QCOMPARE(off.size(), 1);
}

void TestHistoryRecorder::recordsNothingWhileOff() {
    ReportTreeModel model;
    fill(model, 7);
    HistoryRecorder recorder(path());
    QSignalSpy recorded(&recorder, &HistoryRecorder::recorded);
    // Off for the first report only. Both reports carry the same counters, so had the first been
    // written, the second would have had nothing to add.
    recorder.setEnabled(false);
    recorder.record(model, QStringLiteral("demo"), Now);
    recorder.setEnabled(true);
    recorder.record(model, QStringLiteral("demo"), Now + 600);
    QTRY_COMPARE(recorded.size(), 1);
    QCOMPARE(recorded.at(0).at(0).toInt(), 4); // the first record wrote nothing
    // The count of 4 alone would also fit the first report; the earliest time proves that the rows
    // belong to the second.
    QCOMPARE(queryValue(path(), QStringLiteral("SELECT MIN(time) FROM samples")).toLongLong(),
             Now + 600);
}

VANTIRO_TEST_CLASS(TestHistoryRecorder)

#include "TestHistoryRecorder.moc"
