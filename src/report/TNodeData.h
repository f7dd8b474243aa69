#pragma once

#include <QString>
#include <QtGlobal>

// The record behind every node of the report tree. Level 0 is a site, level 1 one of its rows.
// The counters are the texts the service sent, shown unchanged.
struct TNodeData {
    QString Name;
    QString PageViews;
    QString UniqueVisitors;
    QString ReturnVisitors;
    QString TotalVisitors;
    qint32 Level = 0;

    bool operator==(const TNodeData &other) const = default;
};
