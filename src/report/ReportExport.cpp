/*
 * Turns the report tree into lines of text for the clipboard or a file. siteLines reads a site's
 * rows from the model into lists of fields, one field per heading; tabSeparated and csv put the
 * headings first and encode those lists in their own form. writeFile is separate and stores
 * whatever bytes it is given.
 */
#include "report/ReportExport.h"

#include "report/CsvLine.h"
#include "report/ReportTreeModel.h"
#include "settings/FileReplacement.h"

#include <QFile>
#include <cstring>

namespace {
// The lines of one site: one per row, or the site alone when it has no rows.
QList<QStringList> siteLines(const ReportTreeModel &model, int siteRow) {
    const QModelIndex site = model.index(siteRow, 0);
    const QString name = model.nodeData(site).Name;
    QList<QStringList> lines;
    const int rows = model.rowCount(site);
    for (int row = 0; row < rows; ++row) {
        const TNodeData &data = model.nodeData(model.index(row, 0, site));
        // The site's name leads each of its lines, so a line can be understood, sorted or filtered
        // by itself.
        QStringList fields{name};
        for (int column = 0; column < ReportTreeModel::ColumnCount; ++column)
            fields << ReportTreeModel::cellText(data, column);
        lines << fields;
    }
    // A site without rows still appears, with five empty fields after its name to match the six
    // headings.
    if (rows == 0)
        lines << QStringList{name, {}, {}, {}, {}, {}};
    return lines;
}

QString tabField(QString field) {
    for (QChar &c : field)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return field;
}

} // namespace

QStringList ReportExport::headings(const ReportTreeModel &model) {
    QStringList headings{tr("Site"), tr("Row")};
    for (int column = 1; column < ReportTreeModel::ColumnCount; ++column)
        headings << model.headerData(column, Qt::Horizontal).toString();
    return headings;
}

QString ReportExport::tabSeparated(const ReportTreeModel &model, const QList<int> &sites) {
    QStringList lines{headings(model).join(QLatin1Char('\t'))};
    for (const int site : sites) {
        for (QStringList fields : siteLines(model, site)) {
            // withoutFormula has to see the field before tabField does: a leading tab is one of
            // its triggers and would already be a blank. A tab followed by "x" thus becomes "' x".
            for (QString &field : fields)
                field = tabField(CsvLine::withoutFormula(field));
            lines << fields.join(QLatin1Char('\t'));
        }
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QByteArray ReportExport::csv(const ReportTreeModel &model) {
    QByteArray data = CsvLine::of(headings(model));
    for (int site = 0; site < model.rowCount(); ++site)
        for (const QStringList &fields : siteLines(model, site))
            data += CsvLine::of(fields);
    return data;
}

QString ReportExport::writeFile(const QString &path, const QByteArray &data) {
    const int error =
        FileReplacement::replace(QFile::encodeName(path), data, FileReplacement::newFileMode());
    // Zero means success; any other value is a system error number, whose text strerror gives in
    // the local 8-bit encoding.
    return error ? QString::fromLocal8Bit(std::strerror(error)) : QString();
}
