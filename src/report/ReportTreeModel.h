#pragma once

#include "report/AccessibleCellText.h"
#include "report/NodeRecord.h"
#include "report/RowTrend.h"
#include "report/TNodeData.h"

#include <QAbstractItemModel>
#include <memory>
#include <vector>

// The nodes of the report tree: sites at the top level, their rows below them, one TNodeData
// record per node. Five columns of texts and, after them, the trend column (drawn by the
// delegate from TrendRole); the display, alignment, colour and font roles carry the tree's cell
// rules. A cell shows at most DisplayLimit characters of its text, then an ellipsis: painting a
// cell never measures more than that, however long a name the service sends. Copy and export
// take the whole text (cellText). Screen readers get every cell's name and, in the first
// column, the row as one line (AccessibleCellText).
class ReportTreeModel : public QAbstractItemModel {
    Q_OBJECT

public:
    // The columns of texts: the label and the four counters.
    static constexpr int ColumnCount = 5;
    // The narrow column after the counters, and the number of columns the view shows.
    static constexpr int TrendColumn = ColumnCount;
    static constexpr int ViewColumnCount = ColumnCount + 1;
    // The node's Level, as an int.
    static constexpr int LevelRole = Qt::UserRole + 1;
    // The most characters of a cell's text that are shown (far wider than any screen).
    static constexpr qsizetype DisplayLimit = 1024;

    // The node's RowTrend (a site's is that of its first row); invalid when none is known.
    static constexpr int TrendRole = Qt::UserRole + 2;

    // The order of the sites: as the report lists them, or by their change, largest rise first
    // (sites without a known change last, in report order).
    enum class SiteOrder { Report, ByChange };

    explicit ReportTreeModel(QObject *parent = nullptr);
    ~ReportTreeModel() override;

    QModelIndex index(int row, int column,
                      const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Appends a site at the end of the top level, with the placeholder record ("Site Name",
    // empty counters, Level 0), and returns its column-0 index. It has no rows yet.
    QModelIndex appendSite();
    // Appends a row as the last child of site, with the placeholder record ("Data", "Value" in
    // each counter, Level 1), and returns its column-0 index.
    QModelIndex appendRow(const QModelIndex &site);
    // Room for this many sites, or rows of site, appended next.
    void reserveSites(int count);
    void reserveRows(const QModelIndex &site, int count);
    // Replaces the whole record of node, Level included.
    void setNodeData(const QModelIndex &node, const TNodeData &data);
    // The same from the record's texts as UTF-8 bytes.
    void setNodeTexts(const QModelIndex &node, const NodeRecord::Utf8Texts &texts, qint32 level);
    // The record of node; node must be an index of this model.
    TNodeData nodeData(const QModelIndex &node) const;
    // Removes node and every sibling after it.
    void removeNodesFrom(const QModelIndex &node);
    // Removes every node.
    void clear();

    // While a batch is open, setNodeData() sends no change notification of its own; closing
    // the outermost batch after any such write announces one change of every top-level row,
    // which makes views read all records afresh. (Announcing each change makes a tree view
    // look up every node, which is slow for many rows.) A batch opened on an empty model builds
    // it: the nodes appended meanwhile are announced as one reset when the batch closes.
    void beginBatch();
    void endBatch();
    // True while a batch builds the model from empty; views see the new nodes once it closes.
    bool isBuilding() const { return m_building; }

    // The trends of the sites by their report order; announced as a change of the trend
    // column, and the sites sorted again when they are sorted by change.
    void setTrends(SharedTrendTable trends);
    // The records of the sites at report places first to first + count - 1 (those that exist)
    // and of their rows, in report order; the copies share the texts.
    struct SiteRecords {
        NodeRecord site;
        std::vector<NodeRecord> rows;
    };
    std::vector<SiteRecords> recordsInReportOrder(int first, int count) const;
    int siteCount() const { return int(m_sites.size()); }
    // The place of site among the sites of its name in report order, from 1.
    int sitePlace(const QModelIndex &site) const;
    // Grows with every change of a record or of the nodes there are; the sites' order does not
    // count. Copies taken in pieces are whole while it stays the same.
    quint64 contentVersion() const { return m_contentVersion; }
    const RowTrend *trend(const QModelIndex &node) const;
    void setSiteOrder(SiteOrder order);
    SiteOrder siteOrder() const { return m_siteOrder; }

    // The text of a cell: Name in column 0; the counters in columns 1 to 4 of nodes whose
    // Level is above 0; the empty text everywhere else.
    static QString cellText(const TNodeData &data, int column);
    // text as a cell shows it: whole up to DisplayLimit characters, else cut there (never
    // inside a surrogate pair) with "…" after it.
    static QString displayText(QStringView text);

private:
    struct Site {
        NodeRecord data;
        std::vector<NodeRecord> rows;
        int position = 0;       // the row in the view
        int reportPosition = 0; // the place in the report
    };

    static QStringView cellText(const NodeRecord &record, int column);
    static AccessibleCellText::Texts accessibleTexts(const NodeRecord &record);
    // The first cell's description: the whole row (or site) as one line.
    QString rowSentence(const QModelIndex &index) const;
    Site *siteOf(const QModelIndex &rowIndex) const;
    NodeRecord *record(const QModelIndex &node) const;
    void storeRecord(const QModelIndex &node, NodeRecord record);
    // Puts the sites in order (report order when order is Report), keeping persistent indexes.
    void arrangeSites(SiteOrder order);

    std::vector<std::unique_ptr<Site>> m_sites;
    int m_batchDepth = 0;
    bool m_batchChanged = false;
    bool m_building = false;
    SiteOrder m_siteOrder = SiteOrder::Report;
    SharedTrendTable m_trends;
    quint64 m_contentVersion = 0;
    // The placeholders of new nodes, shared by all of them until their records are set.
    const NodeRecord m_sitePlaceholder;
    const NodeRecord m_rowPlaceholder;
};
