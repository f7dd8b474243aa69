/*
 * Holds the report as a two-level tree, sites on top and their rows below, and serves it to the
 * views through Qt's item model interface. Writers append nodes holding placeholder texts, then
 * store records into them; beginBatch and endBatch bracket such a run so that the views hear of it
 * in one go. Sites can be shown by report position or by change, so each keeps its current row and
 * its report position apart, and arrangeSites alone reorders them. Trends arrive separately
 * through setTrends and are looked up by report position. Each change of nodes or records raises
 * m_contentVersion; sorting and new trends do not.
 */
#include "report/ReportTreeModel.h"

#include "report/AccessibleCellText.h"
#include "report/ReportColors.h"
#include "report/ReportLog.h"

#include <QColor>
#include <QFont>
#include <algorithm>
#include <utility>

namespace {

// Only the weight is set here, so a delegate that resolves this font against the view's own still
// takes family and size from the view.
QFont fontWithBold(bool bold) {
    QFont font;
    font.setBold(bold);
    return font;
}

} // namespace

// The placeholders are what an appended node holds until its record is stored. Their last value is
// the level: 0 for a site, 1 for a row.
ReportTreeModel::ReportTreeModel(QObject *parent)
    : QAbstractItemModel(parent)
    , m_sitePlaceholder(TNodeData{tr("Site Name"), {}, {}, {}, {}, 0})
    , m_rowPlaceholder(
          TNodeData{tr("Data"), tr("Value"), tr("Value"), tr("Value"), tr("Value"), 1}) {}

ReportTreeModel::~ReportTreeModel() = default;

// Site indexes carry no pointer; row indexes carry the Site they belong to, which stays at the
// same address for the site's whole life.
ReportTreeModel::Site *ReportTreeModel::siteOf(const QModelIndex &rowIndex) const {
    return static_cast<Site *>(rowIndex.internalPointer());
}

// The column plays no part, so an index of any cell leads to its node's record. An index of
// another model gives null, but the row is not checked against the current size: an index kept
// across a removal must not come in here. The pointer lasts only until the node's list next grows
// or shrinks.
NodeRecord *ReportTreeModel::record(const QModelIndex &node) const {
    if (!node.isValid() || node.model() != this)
        return nullptr;
    // A row's index carries its Site; a null pointer means the index is itself a site.
    if (Site *site = siteOf(node))
        return &site->rows[size_t(node.row())];
    return &m_sites[size_t(node.row())]->data;
}

QModelIndex ReportTreeModel::index(int row, int column, const QModelIndex &parent) const {
    if (row < 0 || column < 0 || column >= ViewColumnCount)
        return {};
    if (!parent.isValid()) {
        if (size_t(row) >= m_sites.size())
            return {};
        return createIndex(row, column, nullptr);
    }
    // Children exist only under column 0 of a site, so rows and the other columns are refused as
    // parents.
    if (parent.model() != this || siteOf(parent) || parent.column() != 0)
        return {};
    Site *site = m_sites[size_t(parent.row())].get();
    if (size_t(row) >= site->rows.size())
        return {};
    return createIndex(row, column, site);
}

// Relies on Site::position matching the site's place in m_sites. Whatever moves sites must update
// position, or rows would report the wrong parent.
QModelIndex ReportTreeModel::parent(const QModelIndex &child) const {
    if (!child.isValid())
        return {};
    const Site *site = siteOf(child);
    if (!site)
        return {};
    return createIndex(site->position, 0, nullptr);
}

int ReportTreeModel::rowCount(const QModelIndex &parent) const {
    if (!parent.isValid())
        return int(m_sites.size());
    if (parent.column() != 0 || siteOf(parent))
        return 0;
    return int(m_sites[size_t(parent.row())]->rows.size());
}

int ReportTreeModel::columnCount(const QModelIndex &) const {
    return ViewColumnCount;
}

// A site without rows answers false, so the view offers nothing to expand.
bool ReportTreeModel::hasChildren(const QModelIndex &parent) const {
    return rowCount(parent) > 0;
}

// A site (level 0) shows its name only; its counters stay empty even when the record holds some.
QString ReportTreeModel::cellText(const TNodeData &data, int column) {
    switch (column) {
    case 0:
        return data.Name;
    case 1:
        return data.Level > 0 ? data.PageViews : QString();
    case 2:
        return data.Level > 0 ? data.UniqueVisitors : QString();
    case 3:
        return data.Level > 0 ? data.ReturnVisitors : QString();
    case 4:
        return data.Level > 0 ? data.TotalVisitors : QString();
    default:
        return {};
    }
}

// A longer text is cut at DisplayLimit and gains an ellipsis, so the result can be one character
// longer than the limit.
QString ReportTreeModel::displayText(QStringView text) {
    if (text.size() <= DisplayLimit)
        return text.toString();
    qsizetype cut = DisplayLimit;
    // When the last unit kept is the first half of a surrogate pair, it is dropped too, since half
    // a pair is not a valid character.
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut).toString() + QChar(0x2026);
}

// The same rule as for TNodeData, but as a view into the record, without copying or shortening.
// Columns from ColumnCount on, such as the trend column, give the empty text.
QStringView ReportTreeModel::cellText(const NodeRecord &record, int column) {
    if (column == 0)
        return record.text(0);
    if (column > 0 && column < ColumnCount && record.level() > 0)
        return record.text(column);
    return {};
}

QVariant ReportTreeModel::data(const QModelIndex &index, int role) const {
    const NodeRecord *node = record(index);
    if (!node)
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return displayText(cellText(*node, column));
    case Qt::TextAlignmentRole:
        return column == 0 ? int(Qt::AlignLeft | Qt::AlignVCenter)
                           : int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        return column == 0 ? ReportColors::DesignedLabelBackground
                           : ReportColors::DesignedCounterBackground;
    case Qt::FontRole:
        // Column 0 is bold for sites only; column 1 is never bold; the others keep the
        // tree's font.
        if (column == 0)
            return fontWithBold(node->level() == 0);
        if (column == 1)
            return fontWithBold(false);
        return {};
    case Qt::ForegroundRole:
        // The form's delegate leaves this colour out in the focused row, and it replaces the
        // designed colours by those of the view's palette.
        if (column == 0 && node->level() > 0)
            return ReportColors::DesignedRowLabel;
        return {};
    case LevelRole:
        return node->level();
    // The trend goes out as a copy, so the value stays good after the table is replaced.
    case TrendRole:
        if (const RowTrend *found = trend(index))
            return QVariant::fromValue(*found);
        return {};
    case Qt::AccessibleTextRole:
        return AccessibleCellText::name(column, accessibleTexts(*node), trend(index), QLocale());
    case Qt::AccessibleDescriptionRole:
        return column == 0 ? rowSentence(index) : QVariant();
    default:
        return {};
    }
}

// These are the full texts, not the shortened ones of displayText.
AccessibleCellText::Texts ReportTreeModel::accessibleTexts(const NodeRecord &record) {
    AccessibleCellText::Texts texts;
    for (int column = 0; column < ColumnCount; ++column)
        texts[size_t(column)] = cellText(record, column);
    return texts;
}

// index must be a node of this model, as the record is used unchecked; data has made sure of that
// before calling.
QString ReportTreeModel::rowSentence(const QModelIndex &index) const {
    const NodeRecord *node = record(index);
    const Site *site = siteOf(index);
    if (!site)
        return AccessibleCellText::siteSentence(accessibleTexts(*node), trend(index), QLocale());
    return AccessibleCellText::rowSentence(site->data.text(0), accessibleTexts(*node), trend(index),
                                           QLocale());
}

QVariant ReportTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    // Screen readers name the first column, whose heading shows no text.
    if (role == Qt::AccessibleTextRole)
        return section == 0 ? tr("Site") : headerData(section, orientation);
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0:
        return QString();
    case 1:
        return tr("Page Views");
    case 2:
        return tr("Unique Visitors");
    case 3:
        return tr("Return Visitors");
    case 4:
        return tr("Total Visitors");
    case TrendColumn:
        return tr("Trend");
    default:
        return {};
    }
}

Qt::ItemFlags ReportTreeModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Tells the view that it need not ask rows for children.
    if (siteOf(index))
        result |= Qt::ItemNeverHasChildren;
    return result;
}

// The new site takes its row as its report position too. That holds while the sites stand in
// report order, which beginBatch restores before a load appends any.
QModelIndex ReportTreeModel::appendSite() {
    ++m_contentVersion;
    const int row = int(m_sites.size());
    // While m_building is set the model is inside a reset, which already covers the new rows;
    // insert signals must not be sent within it.
    if (!m_building)
        beginInsertRows(QModelIndex(), row, row);
    auto site = std::make_unique<Site>();
    site->data = m_sitePlaceholder;
    site->position = row;
    site->reportPosition = row;
    m_sites.push_back(std::move(site));
    if (!m_building)
        endInsertRows();
    return createIndex(row, 0, nullptr);
}

QModelIndex ReportTreeModel::appendRow(const QModelIndex &siteIndex) {
    if (!siteIndex.isValid() || siteIndex.model() != this || siteOf(siteIndex)) {
        qCWarning(lcReport) << "appendRow: not a site node";
        return {};
    }
    ++m_contentVersion;
    // Any column of the site is accepted, but a parent index must be in column 0.
    const QModelIndex parentIndex = siteIndex.siblingAtColumn(0);
    Site *site = m_sites[size_t(parentIndex.row())].get();
    const int row = int(site->rows.size());
    if (!m_building)
        beginInsertRows(parentIndex, row, row);
    // This may move the site's records in memory. Indexes survive it, because they hold the Site
    // and a row number, but a pointer from record does not.
    site->rows.push_back(m_rowPlaceholder);
    if (!m_building)
        endInsertRows();
    return createIndex(row, 0, site);
}

// count is the number of sites to come, on top of those present; a negative one counts as 0. Only
// memory is set aside, so no signal is needed.
void ReportTreeModel::reserveSites(int count) {
    m_sites.reserve(m_sites.size() + size_t(qMax(count, 0)));
}

void ReportTreeModel::reserveRows(const QModelIndex &siteIndex, int count) {
    if (!siteIndex.isValid() || siteIndex.model() != this || siteOf(siteIndex))
        return;
    std::vector<NodeRecord> &rows = m_sites[size_t(siteIndex.row())]->rows;
    rows.reserve(rows.size() + size_t(qMax(count, 0)));
}

void ReportTreeModel::setNodeData(const QModelIndex &node, const TNodeData &data) {
    storeRecord(node, NodeRecord(data));
}

void ReportTreeModel::setNodeTexts(const QModelIndex &node, const NodeRecord::Utf8Texts &texts,
                                   qint32 level) {
    storeRecord(node, NodeRecord(texts, level));
}

// Both setters end here. Outside a batch each record sends its own signal; within one it only
// marks the batch as changed, and endBatch sends a single signal.
void ReportTreeModel::storeRecord(const QModelIndex &node, NodeRecord newRecord) {
    NodeRecord *target = record(node);
    if (!target) {
        qCWarning(lcReport) << "setNodeData: not a node of the tree";
        return;
    }
    *target = std::move(newRecord);
    ++m_contentVersion;
    if (m_batchDepth > 0) {
        m_batchChanged = true;
        return;
    }
    const QModelIndex parentIndex = node.parent();
    Q_EMIT dataChanged(index(node.row(), 0, parentIndex),
                       index(node.row(), ColumnCount - 1, parentIndex));
}

// Batches nest, and only the outermost does any work. On an empty tree it opens a model reset that
// lasts until endBatch; on a filled one it puts the sites back in report order.
void ReportTreeModel::beginBatch() {
    if (m_batchDepth++ > 0)
        return;
    if (m_sites.empty()) {
        m_building = true;
        beginResetModel();
    } else if (m_siteOrder != SiteOrder::Report) {
        // The loader writes by report position.
        arrangeSites(SiteOrder::Report);
    }
}

// A call without an open batch is ignored, and an inner batch only lowers the depth.
void ReportTreeModel::endBatch() {
    if (m_batchDepth == 0 || --m_batchDepth > 0)
        return;
    const bool changed = std::exchange(m_batchChanged, false);
    // The flag is cleared before the reset ends, so that views reading the model in answer to the
    // reset, and whatever follows, find it in its normal state.
    if (std::exchange(m_building, false)) {
        endResetModel();
        return; // sorted once the trends are known
    }
    // Brings back the order the user sees, which beginBatch had undone. In report order nothing
    // moves and no signal is sent.
    arrangeSites(m_siteOrder);
    if (changed && !m_sites.empty())
        Q_EMIT dataChanged(index(0, 0), index(int(m_sites.size()) - 1, ColumnCount - 1));
}

// The node must belong to the tree: a debug build stops on any other, a release build returns an
// empty record.
TNodeData ReportTreeModel::nodeData(const QModelIndex &node) const {
    const NodeRecord *found = record(node);
    Q_ASSERT(found);
    return found ? found->toNodeData() : TNodeData{};
}

// Removes the node and its later siblings: from row 3 of 5, rows 3 and 4 go. As only the tail is
// cut, the positions of the remaining sites stay right. The index passed in is no longer usable
// afterwards.
void ReportTreeModel::removeNodesFrom(const QModelIndex &node) {
    if (!node.isValid() || node.model() != this)
        return;
    const QModelIndex parentIndex = node.parent();
    const int first = node.row();
    const int last = rowCount(parentIndex) - 1;
    if (first > last)
        return;
    ++m_contentVersion;
    if (!m_building)
        beginRemoveRows(parentIndex, first, last);
    if (Site *site = siteOf(node)) {
        site->rows.erase(site->rows.begin() + first, site->rows.end());
    } else {
        m_sites.erase(m_sites.begin() + first, m_sites.end());
    }
    if (!m_building)
        endRemoveRows();
}

void ReportTreeModel::clear() {
    beginResetModel();
    ++m_contentVersion;
    m_sites.clear();
    // Trends are found by position alone, so an old table would attach itself to the sites of the
    // next report.
    m_trends.reset();
    endResetModel();
}

// Gives null when there is no table or it does not reach this site or row. The pointer leads into
// the shared table and must not be kept past the next setTrends or clear.
const RowTrend *ReportTreeModel::trend(const QModelIndex &node) const {
    if (!m_trends || !node.isValid() || node.model() != this)
        return nullptr;
    const Site *site = siteOf(node);
    // A site shows the trend of its first row.
    const size_t rowNumber = site ? size_t(node.row()) : 0;
    if (!site)
        site = m_sites[size_t(node.row())].get();
    if (size_t(site->reportPosition) >= m_trends->size())
        return nullptr;
    const std::vector<RowTrend> &rows = (*m_trends)[size_t(site->reportPosition)];
    return rowNumber < rows.size() ? &rows[rowNumber] : nullptr;
}

void ReportTreeModel::setTrends(SharedTrendTable trends) {
    m_trends = std::move(trends);
    // The sort keys come from the trends, so a new table can change the order. This runs before
    // the signal, which then describes the final rows.
    if (m_siteOrder == SiteOrder::ByChange)
        arrangeSites(SiteOrder::ByChange);
    if (!m_sites.empty())
        Q_EMIT dataChanged(index(0, TrendColumn), index(int(m_sites.size()) - 1, TrendColumn));
}

// The order is remembered even when there is nothing to sort yet; endBatch and setTrends apply it
// later.
void ReportTreeModel::setSiteOrder(SiteOrder order) {
    m_siteOrder = order;
    arrangeSites(order);
}

// Sorts a list of plain pointers first and touches m_sites only when the order differs. During a
// first build it does nothing, as the trends are not there yet.
void ReportTreeModel::arrangeSites(SiteOrder order) {
    if (m_building || m_sites.empty())
        return;
    std::vector<Site *> arranged;
    arranged.reserve(m_sites.size());
    for (const auto &site : m_sites)
        arranged.push_back(site.get());
    auto reportOrder = [](const Site *a, const Site *b) {
        return a->reportPosition < b->reportPosition;
    };
    // Sorting by report position first gives the stable sort below its tie-break: sites with equal
    // changes keep their report order.
    std::sort(arranged.begin(), arranged.end(), reportOrder);
    if (order == SiteOrder::ByChange) {
        auto changeOf = [this](const Site *site) -> std::optional<qint64> {
            // The lookup goes through the site's current row, so position must stay untouched
            // until the sorting is done.
            const QModelIndex node = createIndex(site->position, 0, nullptr);
            const RowTrend *found = trend(node);
            return found ? found->change : std::nullopt;
        };
        std::stable_sort(arranged.begin(), arranged.end(),
                         [&changeOf](const Site *a, const Site *b) {
                             const std::optional<qint64> first = changeOf(a);
                             const std::optional<qint64> second = changeOf(b);
                             // Sites without a change go last, and two of them count as equal.
                             // Changes of 5, none, 9 and 5 come out as 9, 5, 5, none.
                             if (!first || !second)
                                 return first.has_value() && !second.has_value();
                             return *first > *second;
                         });
    }
    bool same = true;
    for (size_t i = 0; i < arranged.size() && same; ++i)
        same = arranged[i] == m_sites[i].get();
    if (same)
        return;

    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Read after the signal, because views may create persistent indexes in answer to it, and
    // those must be moved too.
    const QModelIndexList before = persistentIndexList();
    // Remembers which site stood at each old row. The pointers stay good because only ownership
    // moves below, not the Site objects.
    std::vector<const Site *> siteAtOldRow;
    for (const auto &site : m_sites)
        siteAtOldRow.push_back(site.get());
    for (size_t row = 0; row < arranged.size(); ++row)
        arranged[row]->position = int(row);
    std::vector<std::unique_ptr<Site>> owned(m_sites.size());
    for (auto &site : m_sites) {
        const size_t newRow = size_t(site->position);
        // This leaves empty pointers in m_sites until the new list replaces it, so nothing in
        // between may look up a node.
        owned[newRow] = std::move(site);
    }
    m_sites = std::move(owned);
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &old : before) {
        if (siteOf(old)) {
            after << old; // rows keep their site and their row
            continue;
        }
        // If the site at row 2 moves to the top, its old index (2, column) becomes (0, column),
        // and selection, expansion and current cell follow it.
        const Site *site = siteAtOldRow[size_t(old.row())];
        after << createIndex(site->position, old.column(), nullptr);
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Tells sites of the same name apart by counting from 1 in report order, whatever order is shown.
// With the names a, b, a, the last one gives 2. Anything that is not a site gives 1.
int ReportTreeModel::sitePlace(const QModelIndex &site) const {
    if (!site.isValid() || site.model() != this || site.parent().isValid())
        return 1;
    const Site *found = m_sites[size_t(site.row())].get();
    // Full names are compared, so two long names that differ only past the display limit stay
    // distinct.
    const QStringView name = cellText(found->data, 0);
    int place = 1;
    for (const auto &other : m_sites)
        place += other->reportPosition < found->reportPosition && cellText(other->data, 0) == name
                     ? 1
                     : 0;
    return place;
}

std::vector<ReportTreeModel::SiteRecords> ReportTreeModel::recordsInReportOrder(int first,
                                                                                int count) const {
    // A range beyond the report is cut to what exists: with 5 sites, first 3 and count 10 give the
    // last 2. first must be clamped before count, whose limit depends on it.
    first = std::clamp(first, 0, siteCount());
    count = std::clamp(count, 0, siteCount() - first);
    std::vector<SiteRecords> records(static_cast<size_t>(count));
    // In report order (the usual case) the sites stand at their report places: no search.
    bool inPlace = true;
    for (int i = 0; i < count && inPlace; ++i)
        inPlace = m_sites[size_t(first + i)]->reportPosition == first + i;
    if (inPlace) {
        for (int i = 0; i < count; ++i) {
            const Site &site = *m_sites[size_t(first + i)];
            records[size_t(i)] = SiteRecords{site.data, site.rows};
        }
        return records;
    }
    // Under another order one pass over the sites puts each into its slot: with first 2, the site
    // at report position 4 goes to slot 2, and those outside the range are passed over.
    for (const auto &site : m_sites) {
        const int place = site->reportPosition - first;
        if (place >= 0 && place < count)
            records[size_t(place)] = SiteRecords{site->data, site->rows};
    }
    return records;
}
