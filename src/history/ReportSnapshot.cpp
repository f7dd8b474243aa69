#include "history/ReportSnapshot.h"

#include "report/ReportTreeModel.h"

ReportSnapshot ReportSnapshot::of(const ReportTreeModel &model, const QString &account,
                                  qint64 time) {
    ReportSnapshot snapshot;
    snapshot.account = account;
    snapshot.time = time;
    std::vector<ReportTreeModel::SiteRecords> sites = model.recordsInReportOrder();
    snapshot.sites.reserve(sites.size());
    for (ReportTreeModel::SiteRecords &site : sites)
        snapshot.sites.push_back(Site{site.site.text(0).toString(), std::move(site.rows)});
    return snapshot;
}

int ReportSnapshot::rowCount() const {
    int count = 0;
    for (const Site &site : sites)
        count += int(site.rows.size());
    return count;
}
