/*
 * Runs one hostile string through the report loader and the widgets that later show it, then
 * checks what came out on screen. initTestCase() loads two reports built by hostileReport() and
 * keeps the tree form, the alert text and the decoded site name in members. The alert and chart
 * tests start from those members, while the tray test feeds its strings in directly. Widgets are
 * checked through faults(), loose strings through lineFaults(), and marker() proves that the text
 * got there at all, since an empty label would have no faults either.
 */
#include "ShownServiceText.h"
#include "TestClass.h"

#include "history/AlertRule.h"
#include "history/HistoryStore.h"
#include "history/ReportSnapshot.h"
#include "history/TrendChartWindow.h"
#include "look/ServiceText.h"
#include "report/ReportLoader.h"
#include "report/ReportTreeModel.h"
#include "report/TTreeViewForm.h"
#include "response/XmlDocument.h"
#include "settings/IniSettings.h"
#include "shell/DesktopAlert.h"
#include "shell/DesktopAlertWindow.h"
#include "shell/DesktopNotifications.h"
#include "shell/ReportAnnouncer.h"
#include "shell/TrayIcon.h"

#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QUrl>
#include <QXmlStreamReader>

namespace {

// A fixed clock for the loader, the samples and the stored snapshot, so results don't depend on
// the day of the run.
constexpr qint64 Now = 1800000000;

// A report of one site whose name is the hostile text (URL-encoded, as the service sends
// names) and whose first counter is pageViews.
QByteArray hostileReport(int pageViews) {
    // Percent-encoding turns "<" into %3C, so the hostile markup can't break the XML around it.
    return "<?xml version=\"1.0\"?><response><header><action>summary</action><eid>0</eid>"
           "<sites>1</sites></header><body><site><name>" +
           QUrl::toPercentEncoding(ShownServiceText::hostile()) + "</name><row><val0>" +
           QUrl::toPercentEncoding(ShownServiceText::hostile()) + "</val0><val1>" +
           QByteArray::number(pageViews) +
           "</val1><val2>1</val2><val3>1</val3><val4>1</val4></row></site></body></response>";
}

} // namespace

// A site name and a message from a hostile service, through the real report into every place
// that shows them: the alert, the notification's body, the trend chart's window, the tray's
// tooltip and menu. Each shows it as plain text, without control characters, and cut.
class TestHostileServiceText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this slot first and skips the others if it fails, so they may use the members
    // without checking them again.
    void initTestCase();
    void alertAndNotification();
    void trendChart();
    void tray();

private:
    // Members are destroyed in reverse order: the form goes before the settings it was built with,
    // and the folder is removed last.
    QTemporaryDir m_folder;
    IniSettings m_settings;
    std::unique_ptr<TTreeViewForm> m_form;
    std::optional<QString> m_alertText;
    QString m_siteName;
};

void TestHostileServiceText::initTestCase() {
    QVERIFY(m_folder.isValid());
    m_settings.setIniFile(m_folder.filePath(QStringLiteral("vantiro.ini")));
    m_form = std::make_unique<TTreeViewForm>(m_settings, [](const QString &) {});
    ReportLoader loader(
        *m_form, m_settings, [] { return QDateTime::fromSecsSinceEpoch(Now); },
        QLocale(QLocale::English, QLocale::UnitedStates));
    int reports = 0;
    for (const int pageViews : {1, 5}) {
        XmlDocument document;
        document.load(hostileReport(pageViews));
        // Each pass overwrites the text, so what remains is the alert of the second load, after
        // page views went from 1 to 5.
        m_alertText = loader.load(document, reports, true).alertText;
    }
    QVERIFY(m_alertText);
    m_siteName = m_form->model()->nodeData(m_form->model()->index(0, 0)).Name;
    // The model holds the decoded name with its markup intact, so the places that show it have to
    // deal with the tags.
    QVERIFY(m_siteName.startsWith(QStringLiteral("<img src=\"file:///vt/x.png\">")));
}

void TestHostileServiceText::alertAndNotification() {
    QVERIFY(m_alertText->contains(ShownServiceText::marker()));
    DesktopAlert alert([] { return QPoint(-1000, -1000); });
    ReportAnnouncer announcer(alert, nullptr);
    announcer.announce(*m_alertText);
    QVERIFY(alert.isShown());
    QVERIFY(alert.window()->messageText().contains(ShownServiceText::marker()));
    QStringList faults = ShownServiceText::faults();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));

    // The history's own alert names the site within its sentence.
    std::vector<AlertRule::Point> samples;
    // Eight days of ten-minute steps give 1152 samples, rising by 20 each from 0 to 23020; the
    // last one falls at Now - 600.
    for (qint64 time = Now - 8 * 86400; time < Now; time += 600)
        samples.push_back({time, (time - (Now - 8 * 86400)) / 600 * 20});
    // The final step adds 500 instead of 20 and ends at 23520, a jump 25 times the usual one.
    samples.push_back({Now, samples.back().value + 500});
    const auto judged = AlertRule::judge(m_siteName, samples, Now - 600, Now,
                                         AlertRule::DefaultFactor, QStringLiteral("page views"));
    QVERIFY(judged);
    faults = ShownServiceText::lineFaults(QStringLiteral("the alert rule's text"), judged->text);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));

    // A server that reads markup gets text that is well-formed and says what the alert says.
    const QString text = ReportAnnouncer::notificationBody(*m_alertText);
    const QString body = DesktopNotifications::bodyFor(
        text, {QStringLiteral("body"), QStringLiteral("body-markup")});
    // The reader needs a single root element, hence the <b> around the body. readElementText()
    // reports an error on a child element, so a tag left unescaped fails the test here.
    QXmlStreamReader markup(QStringLiteral("<b>") + body + QStringLiteral("</b>"));
    QVERIFY(markup.readNextStartElement());
    const QString read = markup.readElementText();
    QVERIFY2(!markup.hasError(), qPrintable(markup.errorString()));
    QCOMPARE(read, DesktopNotifications::bodyFor(text, {QStringLiteral("body")}));
    QVERIFY(read.contains(ShownServiceText::marker()));
    // The limit is checked on the unescaped text, because an escape such as &lt; takes four
    // characters for one.
    QVERIFY(read.size() <= ServiceText::TextLimit);
}

void TestHostileServiceText::trendChart() {
    HistoryStore store(m_folder.filePath(QStringLiteral("history.sqlite")));
    QVERIFY(store.open());
    QCOMPARE(store.write(ReportSnapshot::of(*m_form->model(), QStringLiteral("demo"), Now)), 1);
    const QString row =
        m_form->model()->nodeData(m_form->model()->index(0, 0, m_form->model()->index(0, 0))).Name;
    TrendChartWindow window(m_folder.filePath(QStringLiteral("history.sqlite")));
    // The key and both names must match what the snapshot was written with, so the names are read
    // from the same model.
    window.showSeries(QStringLiteral("demo"), {m_siteName, row}, Now);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // One snapshot was written, so the series has one point.
    QCOMPARE(window.series().current.size(), size_t(1));
    QVERIFY(window.windowTitle().contains(ShownServiceText::marker()));
    const QStringList faults = ShownServiceText::faults();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

void TestHostileServiceText::tray() {
    TrayIcon tray{QIcon()};
    tray.setState({TrayIcon::Connection::Failed, ShownServiceText::hostile(), {}});
    const QString tip = TrayIcon::toolTipText(tray.state());
    // Qt tooltips switch to rich text by themselves when the text looks like markup.
    QVERIFY(!Qt::mightBeRichText(tip));
    QStringList faults;
    for (const QString &line : tip.split(u'\n'))
        faults << ShownServiceText::lineFaults(QStringLiteral("the tray's tooltip"), line);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    QVERIFY(tray.StatusLine->text().contains(ShownServiceText::marker()));
    // The menu item shows an "&" of the service as it stands, not as a shortcut's mark.
    tray.setState({TrayIcon::Connection::Failed, QStringLiteral("AT&T is down"), {}});
    // iconText() is derived from text() with shortcut marks stripped: "AT&&T" gives "AT&T", while
    // an undoubled "&" would give "ATT".
    QCOMPARE(tray.StatusLine->iconText(), QStringLiteral("AT&T is down"));
    faults = ShownServiceText::faults();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

VANTIRO_TEST_CLASS(TestHostileServiceText)

#include "TestHostileServiceText.moc"
