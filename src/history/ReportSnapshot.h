#pragma once

#include "report/NodeRecord.h"

#include <QString>
#include <vector>

class ReportTreeModel;

// One report as the history keeps it: the account, the time it was loaded (seconds since the
// epoch) and every site's rows in report order. Made on the GUI thread without copying texts
// (the records share them with the tree), read on the history's thread.
struct ReportSnapshot {
    struct Site {
        QString name;
        std::vector<NodeRecord> rows;
    };

    QString account;
    qint64 time = 0;
    std::vector<Site> sites;

    static ReportSnapshot of(const ReportTreeModel &model, const QString &account, qint64 time);
    // Appends the model's sites at report places first to first + count - 1.
    void addSites(const ReportTreeModel &model, int first, int count);
    int rowCount() const;
};
