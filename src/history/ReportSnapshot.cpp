/*
 * Copies a report's sites out of the tree model into plain records, either all at once through
 * of() or range by range through addSites().
 */
#include "history/ReportSnapshot.h"

#include "report/ReportTreeModel.h"

ReportSnapshot ReportSnapshot::of(const ReportTreeModel &model, const QString &account,
                                  qint64 time) {
    ReportSnapshot snapshot;
    snapshot.account = account;
    snapshot.time = time;
    snapshot.addSites(model, 0, model.siteCount());
    return snapshot;
}

void ReportSnapshot::addSites(const ReportTreeModel &model, int first, int count) {
    std::vector<ReportTreeModel::SiteRecords> records = model.recordsInReportOrder(first, count);
    sites.reserve(sites.size() + records.size());
    // Each site's row vector is moved out of the temporary records, so the rows are not copied a
    // second time.
    for (ReportTreeModel::SiteRecords &site : records)
        sites.push_back(Site{site.site.text(0).toString(), std::move(site.rows)});
}

int ReportSnapshot::rowCount() const {
    int count = 0;
    for (const Site &site : sites)
        count += int(site.rows.size());
    return count;
}
