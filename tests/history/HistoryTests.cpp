/*
 * Builds report data in two forms, a snapshot and a filled tree model, and reads single values
 * from an SQLite file. Both builders number counters by the same formula, so equal bases give
 * equal figures. queryValue registers and drops its connection within one call.
 */
#include "HistoryTests.h"

#include "report/ReportTreeModel.h"

#include <QSqlDatabase>
#include <QSqlQuery>

ReportSnapshot snapshotOf(const QString &account, qint64 time, const QStringList &sites,
                          const QStringList &labels, qint64 base) {
    ReportSnapshot snapshot;
    snapshot.account = account;
    snapshot.time = time;
    for (qsizetype s = 0; s < sites.size(); ++s) {
        ReportSnapshot::Site site{sites[s], {}};
        for (qsizetype r = 0; r < labels.size(); ++r) {
            // With base 100, row 2 of site 1 gets 112. Numbers repeat from eleven labels on: row
            // 10 of site 0 equals row 0 of site 1.
            const QString value = QString::number(base + 10 * s + r);
            site.rows.push_back(rowRecord(labels[r], value, value, value, value));
        }
        snapshot.sites.push_back(std::move(site));
    }
    return snapshot;
}

NodeRecord rowRecord(const QString &label, const QString &a, const QString &b, const QString &c,
                     const QString &d) {
    return NodeRecord(TNodeData{label, a, b, c, d, 1});
}

QVariant queryValue(const QString &path, const QString &sql) {
    const QString name = QStringLiteral("test-look");
    // Stays invalid when the file does not open, the statement fails or no row comes back.
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(sql) && query.next())
                value = query.value(0);
        }
        db.close();
    }
    // Qt wants no QSqlDatabase or QSqlQuery of this connection alive here, hence the block above.
    QSqlDatabase::removeDatabase(name);
    return value;
}

void fillTree(ReportTreeModel &model, int sites, qint64 base) {
    model.clear();
    for (int s = 0; s < sites; ++s) {
        const QModelIndex site = model.appendSite();
        // The last field is 0 for a site and 1 for a row, as in rowRecord.
        model.setNodeData(site,
                          TNodeData{QStringLiteral("site%1.example").arg(s), {}, {}, {}, {}, 0});
        for (int r = 0; r < 2; ++r) {
            const QString value = QString::number(base + 10 * s + r);
            model.setNodeData(model.appendRow(site), TNodeData{QStringLiteral("Row %1").arg(r),
                                                               value, value, value, value, 1});
        }
    }
}
