#pragma once

#include "report/TTreeViewForm.h"

#include <QByteArray>
#include <QString>

// A small report for the tests of copying and exporting it: sites whose names need the CSV's
// quoting, and one with letters beyond ASCII.
class SampleReport {
public:
    static void build(TTreeViewForm &form) {
        const QModelIndex first = form.addSite();
        form.SetNodeData(first, TNodeData{QStringLiteral("Shop, \"Main\""), {}, {}, {}, {}, 0});
        form.SetNodeData(form.addRow(first),
                         TNodeData{QStringLiteral("Today"), "54", "21", "6", "27", 1});
        form.SetNodeData(form.addRow(first),
                         TNodeData{QStringLiteral("This Month"), "2,534", "961", "306", "1267", 1});
        const QModelIndex second = form.addSite();
        form.SetNodeData(second, TNodeData{QStringLiteral("Café Ünicode"), {}, {}, {}, {}, 0});
        form.SetNodeData(form.addRow(second),
                         TNodeData{QStringLiteral("Today"), "8", "7", "1", "8", 1});
    }

    // The report as the export writes it.
    static QByteArray csv() {
        return "Site,Row,Page Views,Unique Visitors,Return Visitors,Total Visitors\r\n"
               "\"Shop, \"\"Main\"\"\",Today,54,21,6,27\r\n"
               "\"Shop, \"\"Main\"\"\",This Month,\"2,534\",961,306,1267\r\n"
               "Caf\xC3\xA9 \xC3\x9Cnicode,Today,8,7,1,8\r\n";
    }
};
