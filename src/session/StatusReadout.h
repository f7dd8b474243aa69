#pragma once

#include "session/SessionState.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

class TMainForm;
class TTreeViewForm;

// What "vantiro-viewer --status" tells of the running copy: one JSON object, which the running
// copy sends through the single-instance socket, and the lines for people that the asking copy
// makes of it.
//
//   {"state": "LoggedIn",
//    "report": {"time": "2027-01-03T13:30:05+01:00", "sites": 2,
//               "totals": {"pageViews": 1234, "uniqueVisitors": 456, "returnVisitors": 78,
//                          "totalVisitors": 534},
//               "changes": {"pageViews": 152}}}
//
// "state" is the session's state by its name (sessionStateName). "report" is null while the
// window shows no report; otherwise the time it came (ISO 8601 with the offset from UTC), its
// number of sites, and per counter the sum over the sites of their first row's counter, of the
// counters that are plain integers. "changes" has the sum of the trend column's changes of the
// sites whose change the history knows, and nothing when it knows none. Sums stop at the
// largest (or smallest) 64-bit number instead of overflowing.
class StatusReadout {
    Q_DECLARE_TR_FUNCTIONS(StatusReadout)

public:
    // The window's status now. Reads only: a tree that has not been made is not made.
    static QJsonObject of(TMainForm &window);
    // The status of a session in state whose tree (none before the first report) shows the
    // report that came at reportTime.
    static QJsonObject snapshot(SessionState state, const QDateTime &reportTime,
                                const TTreeViewForm *tree);
    // A few lines, each ended, in this copy's language, from a status of any version of the
    // program: what it lacks or does not know is left out.
    static QString describe(const QJsonObject &status);

private:
    static QJsonObject report(const QDateTime &reportTime, const TTreeViewForm &tree);
    static QString stateText(const QString &name);
    static QString stateText(SessionState state);
    static QString countersText(const QJsonObject &report);
};
