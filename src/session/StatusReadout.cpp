/*
 * Turns the window's session state and report tree into a JSON status, and such a status back into
 * lines to read. On the writing side snapshot decides whether a report is shown and report walks
 * the tree's sites for the sums; on the reading side describe takes the JSON apart again and copes
 * with absent parts. The Counters table ties the two together: its keys are written by one side
 * and looked up by the other, and its order is the order of the lines. Nothing is kept between
 * calls.
 */
#include "session/StatusReadout.h"

#include "core/ProductName.h"
#include "report/CounterRises.h"
#include "report/ReportTreeModel.h"
#include "report/TTreeViewForm.h"
#include "session/TMainForm.h"

#include <QJsonValue>
#include <QLocale>
#include <QtNumeric>

#include <array>
#include <limits>

namespace {

// The counters of a row, by their key in the status and their column's heading.
struct Counter {
    const char *key;
    QString TNodeData::*field;
    const char *heading;
};
// The first entry has a second role: the trend's change is stored under Counters[0].key, so
// pageViews must stay in front. The headings are only marked for translation here; countersText
// translates them.
const std::array<Counter, 4> Counters{{
    {"pageViews", &TNodeData::PageViews, QT_TRANSLATE_NOOP("StatusReadout", "Page Views")},
    {"uniqueVisitors", &TNodeData::UniqueVisitors,
     QT_TRANSLATE_NOOP("StatusReadout", "Unique Visitors")},
    {"returnVisitors", &TNodeData::ReturnVisitors,
     QT_TRANSLATE_NOOP("StatusReadout", "Return Visitors")},
    {"totalVisitors", &TNodeData::TotalVisitors,
     QT_TRANSLATE_NOOP("StatusReadout", "Total Visitors")},
}};

qint64 saturatedSum(qint64 a, qint64 b) {
    qint64 sum = 0;
    if (!qAddOverflow(a, b, &sum))
        return sum;
    // An overflow needs two numbers of the same sign, so b alone tells the direction: the maximum
    // plus 1 stays at the maximum, the minimum plus -1 at the minimum.
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

// A change as the trend column shows it: with its sign, in this copy's number format.
QString signedNumber(const QLocale &locale, qint64 value) {
    // toString writes the minus of a negative number itself; zero gets no sign.
    return value > 0 ? locale.positiveSign() + locale.toString(value) : locale.toString(value);
}

} // namespace

QJsonObject StatusReadout::of(TMainForm &window) {
    return snapshot(window.workflow().state(), window.trayIcon().state().lastReport,
                    window.shownReport());
}

QJsonObject StatusReadout::snapshot(SessionState state, const QDateTime &reportTime,
                                    const TTreeViewForm *tree) {
    // A logout empties the tree, its end hides it: neither shows a report.
    const bool reportShown = tree && !tree->isHidden() && tree->firstSite().isValid();
    return QJsonObject{
        {QStringLiteral("state"), sessionStateName(state)},
        {QStringLiteral("report"),
         reportShown ? QJsonValue(report(reportTime, *tree)) : QJsonValue(QJsonValue::Null)},
    };
}

QJsonObject StatusReadout::report(const QDateTime &reportTime, const TTreeViewForm &tree) {
    std::array<qint64, Counters.size()> totals{};
    // Empty is not the same as 0: changes of +5 and -5 give a 0 that is reported, while no known
    // change at all leaves the key out.
    std::optional<qint64> change;
    int sites = 0;
    for (QModelIndex site = tree.firstSite(); site.isValid(); site = tree.nextSibling(site)) {
        ++sites;
        if (const RowTrend *trend = tree.model()->trend(site); trend && trend->change)
            change = saturatedSum(change.value_or(0), *trend->change);
        // A site without rows has already been counted and its change added; it just adds nothing
        // to the totals.
        const QModelIndex firstRow = tree.firstChild(site);
        if (!firstRow.isValid())
            continue;
        const TNodeData row = tree.nodeData(firstRow);
        // A text for which plainInteger gives no value is skipped for this site alone. A total
        // that nothing was added to is still reported, as 0.
        for (size_t i = 0; i < Counters.size(); ++i)
            if (const auto value = CounterRises::plainInteger(row.*Counters[i].field))
                totals[i] = saturatedSum(totals[i], *value);
    }
    QJsonObject totalsObject;
    for (size_t i = 0; i < Counters.size(); ++i)
        totalsObject.insert(QLatin1String(Counters[i].key), totals[i]);
    QJsonObject changes;
    if (change)
        changes.insert(QLatin1String(Counters[0].key), *change);
    // With a fixed offset, ISODate writes that offset after the time; a local time would be
    // written without one.
    const QDateTime time = reportTime.toOffsetFromUtc(reportTime.offsetFromUtc());
    return QJsonObject{
        {QStringLiteral("time"),
         reportTime.isValid() ? QJsonValue(time.toString(Qt::ISODate)) : QJsonValue()},
        {QStringLiteral("sites"), sites},
        {QStringLiteral("totals"), totalsObject},
        {QStringLiteral("changes"), changes},
    };
}

QString StatusReadout::describe(const QJsonObject &status) {
    QString text =
        tr("%1: %2").arg(productName(), stateText(status.value(u"state").toString())) + u'\n';
    // toObject gives an empty object for null, for a missing key and for any other type, so one
    // test covers them all.
    const QJsonObject report = status.value(u"report").toObject();
    if (report.isEmpty())
        return text + tr("No report is shown.") + u'\n';
    const QLocale locale;
    const QDateTime time =
        QDateTime::fromString(report.value(u"time").toString(), Qt::ISODate).toLocalTime();
    const QString sites = locale.toString(report.value(u"sites").toInt());
    text +=
        time.isValid()
            ? tr("Report of %1; sites: %2").arg(locale.toString(time, QLocale::ShortFormat), sites)
            : tr("Report; sites: %1").arg(sites);
    return text + u'\n' + countersText(report);
}

QString StatusReadout::countersText(const QJsonObject &report) {
    const QLocale locale;
    const QJsonObject totals = report.value(u"totals").toObject();
    const QJsonObject changes = report.value(u"changes").toObject();
    QString text;
    for (const Counter &counter : Counters) {
        const QString key = QLatin1String(counter.key);
        // A missing or non-numeric counter drops its whole line. With 1234 and a change of 152 an
        // English locale gives "Page Views: 1,234 (+152)".
        if (!totals.value(key).isDouble())
            continue;
        text +=
            tr("%1: %2").arg(tr(counter.heading), locale.toString(totals.value(key).toInteger()));
        if (changes.value(key).isDouble())
            text += u' ' + tr("(%1)").arg(signedNumber(locale, changes.value(key).toInteger()));
        text += u'\n';
    }
    return text;
}

QString StatusReadout::stateText(const QString &name) {
    // Ending is the last of the states.
    for (int i = 0; i <= int(SessionState::Ending); ++i)
        if (sessionStateName(SessionState(i)) == name)
            return stateText(SessionState(i));
    // A state of another version of the program, by its name.
    return name;
}

QString StatusReadout::stateText(SessionState state) {
    // No default branch, so that a compiler can warn when a state is added without a text; a value
    // outside the enumeration gets its name below.
    switch (state) {
    case SessionState::NotConnected:
        return tr("not connected");
    case SessionState::LoggingIn:
        return tr("logging in");
    case SessionState::LoggedIn:
        return tr("logged in");
    case SessionState::LoadingReport:
        return tr("loading the report");
    case SessionState::LoggingOut:
        return tr("logging out");
    case SessionState::WaitingForNetwork:
        return tr("waiting for the network");
    case SessionState::Retrying:
        return tr("cannot reach Vantiro, trying again");
    case SessionState::LoggedOff:
        return tr("logged off");
    case SessionState::Failed:
        return tr("logged off after a failure");
    case SessionState::Ending:
        return tr("ending");
    }
    return sessionStateName(state);
}
