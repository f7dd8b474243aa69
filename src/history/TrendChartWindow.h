#pragma once

#include "core/ExportFolder.h"
#include "history/TrendSeries.h"

#include <QWidget>
#include <array>
#include <memory>

class HistoryStore;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class TrendChartView;

// The trend chart of one row: its four counters over a day, week, month or year, each against
// the span before; "Export CSV..." saves the series shown. Escape and Ctrl+W close it; Tab
// reaches the span, the export, the table switch and each chart. "Show as Table" puts the
// samples in a table in the charts' place, one line per sample, which a screen reader reads
// cell by cell. Reads the history through a
// connection of its own, on the GUI thread (a year of one row is a few thousand samples).
class TrendChartWindow : public QWidget {
    Q_OBJECT

public:
    explicit TrendChartWindow(const QString &historyPath, QWidget *parent = nullptr);
    ~TrendChartWindow() override;

    void showSeries(const QString &account, const HistorySeriesKey &key, qint64 now);
    void setSpan(TrendSeries::Span span);
    const TrendSeries &series() const { return m_series; }
    TrendChartView *chart(int counter) const { return m_charts[size_t(counter)]; }
    // The samples as a table (shown in the charts' place while "Show as Table" is on).
    QTableWidget *table() const { return m_table; }
    void setTableShown(bool shown);
    QString messageText() const;
    // Writes the series shown as CSV to path, whole or not at all.
    bool exportCsv(const QString &path);
    // Where the export's file dialog opens: the documents folder, then the last export's.
    QString exportStartPath() const;

private:
    void reload();
    void askAndExport();
    void fillTable();

    QString m_historyPath;
    std::unique_ptr<HistoryStore> m_store;
    QString m_account;
    TrendSeries m_series;
    QLabel *m_title;
    QLabel *m_message;
    QComboBox *m_spanBox;
    QPushButton *m_exportButton;
    QPushButton *m_tableButton;
    QWidget *m_chartArea;
    QTableWidget *m_table;
    std::array<TrendChartView *, 4> m_charts{};
    ExportFolder m_exportFolder;
};
