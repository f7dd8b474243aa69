/*
 * Shows the report tree in a view and ties it to the settings file, the clipboard and the sorting
 * of the sites. The model holds the nodes; the form passes the loader's calls on to it and listens
 * to its change signals to keep the column widths fitting. Expansion takes two paths, told apart
 * by m_expandingInCode: calls from code store the flag themselves, while the view's signals store
 * it for the user. During a build from empty the view knows none of the new nodes, so expansions
 * wait in m_pendingExpansions until the outermost endUpdate() applies them. Each beginUpdate()
 * therefore needs its endUpdate().
 */
#include "report/TTreeViewForm.h"

#include "look/LayoutScale.h"
#include "look/TreeLinesStyle.h"
#include "report/ReportColors.h"
#include "report/ReportExport.h"
#include "report/ReportItemDelegate.h"
#include "report/ReportLog.h"
#include "report/ReportTreeModel.h"
#include "report/RowTrend.h"
#include "settings/IniSettings.h"
#include "ui_TTreeViewForm.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <algorithm>
#include <exception>

namespace {

// Designed widths before scaling, one per view column. A column added without an entry here would
// get 0 and end up as wide as its heading, since resizeColumns() takes the larger of the two.
constexpr int columnWidths[ReportTreeModel::ViewColumnCount] = {150, 100, 100, 100, 100, 100};

} // namespace

// The model must be set before the columns are sized, because the header has no sections without
// it. The signals are connected last, so the setup itself triggers none of the slots.
TTreeViewForm::TTreeViewForm(IniSettings &settings, ErrorReport reportError, QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TTreeViewForm>())
    , m_settings(settings)
    , m_reportError(std::move(reportError))
    , m_model(new ReportTreeModel(this)) {
    ui->setupUi(this);
    setWindowFlag(Qt::FramelessWindowHint);

    QTreeView *tree = ui->VST;
    tree->setModel(m_model);
    // The view does not take ownership of its delegate, so the tree is made its parent; the same
    // goes for the style below.
    tree->setItemDelegate(new ReportItemDelegate(tree));
    // Over the desktop's style: the application's own has no name to make another of.
    auto *lines = new TreeLinesStyle;
    lines->setParent(tree);
    tree->setStyle(lines);

    QHeaderView *header = tree->header();
    header->setSectionsMovable(false);
    header->setFirstSectionMovable(false);
    header->setHighlightSections(false);
    header->setSortIndicatorShown(false);
    header->setStretchLastSection(false);
    // Fixed stops the user from dragging the widths; resizeColumns() can still set them.
    header->setSectionResizeMode(QHeaderView::Fixed);
    resizeColumns();
    applyThemeColours();
    createActions();

    // A new report or new trends may bring a wider change.
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                // Measuring visits every node, so it runs just for changes whose range covers the
                // trend column: columns 0 to 4 are passed over, 0 to 5 are not.
                if (topLeft.column() <= ReportTreeModel::TrendColumn &&
                    bottomRight.column() >= ReportTreeModel::TrendColumn)
                    resizeColumns();
            });
    connect(m_model, &QAbstractItemModel::modelReset, this, &TTreeViewForm::resizeColumns);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &TTreeViewForm::resizeColumns);
    connect(tree, &QTreeView::expanded, this, &TTreeViewForm::VSTExpanded);
    connect(tree, &QTreeView::collapsed, this, &TTreeViewForm::VSTCollapsed);
}

// Defined here because the unique_ptr needs the complete Ui::TTreeViewForm to delete it, and the
// header merely declares that type.
TTreeViewForm::~TTreeViewForm() = default;

void TTreeViewForm::createActions() {
    QTreeView *tree = ui->VST;
    auto *copyAction = new QAction(tr("&Copy"), tree);
    copyAction->setObjectName(QStringLiteral("CopyAction"));
    copyAction->setShortcut(QKeySequence::Copy);
    // Limits the shortcut to the tree having the focus, so that other widgets keep their own
    // Ctrl+C.
    copyAction->setShortcutContext(Qt::WidgetShortcut);
    connect(copyAction, &QAction::triggered, this, &TTreeViewForm::copySelection);
    auto *selectAllAction = new QAction(tr("Select &All"), tree);
    selectAllAction->setObjectName(QStringLiteral("SelectAllAction"));
    selectAllAction->setShortcut(QKeySequence::SelectAll);
    selectAllAction->setShortcutContext(Qt::WidgetShortcut);
    connect(selectAllAction, &QAction::triggered, this, &TTreeViewForm::selectAll);
    auto *showTrendAction = new QAction(tr("Show &Trend"), tree);
    showTrendAction->setObjectName(QStringLiteral("ShowTrendAction"));
    connect(showTrendAction, &QAction::triggered, this,
            [this] { requestTrend(ui->VST->currentIndex()); });
    // Adding the actions to the tree makes their shortcuts work and also fills its context menu,
    // in this order.
    tree->addAction(copyAction);
    tree->addAction(selectAllAction);
    tree->addAction(showTrendAction);
    tree->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(tree, &QTreeView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.column() == ReportTreeModel::TrendColumn)
            requestTrend(index);
    });

    // The header's menu orders the sites.
    QHeaderView *header = tree->header();
    auto *reportOrder = new QAction(tr("&Report Order"), header);
    reportOrder->setObjectName(QStringLiteral("ReportOrderAction"));
    auto *byChange = new QAction(tr("Sort Sites by &Change"), header);
    byChange->setObjectName(QStringLiteral("SortByChangeAction"));
    // An action group is exclusive by default, so checking one order unchecks the other.
    auto *orders = new QActionGroup(header);
    for (QAction *action : {reportOrder, byChange}) {
        action->setCheckable(true);
        orders->addAction(action);
        header->addAction(action);
    }
    // setChecked() does not emit triggered, so this marks the initial order without asking the
    // model to sort.
    reportOrder->setChecked(true);
    header->setContextMenuPolicy(Qt::ActionsContextMenu);
    // A click on the trend column's heading sorts by change, one on the site's heading puts
    // the report's order back.
    header->setSectionsClickable(true);
    // The headings trigger the menu's actions instead of calling the model, which keeps the check
    // marks in step with the order. Clicks on the counters' headings do nothing.
    connect(header, &QHeaderView::sectionClicked, this, [reportOrder, byChange](int section) {
        if (section == ReportTreeModel::TrendColumn)
            byChange->trigger();
        else if (section == 0)
            reportOrder->trigger();
    });
    m_orderActions = {reportOrder, byChange};
    connect(reportOrder, &QAction::triggered, this,
            [this] { m_model->setSiteOrder(ReportTreeModel::SiteOrder::Report); });
    connect(byChange, &QAction::triggered, this,
            [this] { m_model->setSiteOrder(ReportTreeModel::SiteOrder::ByChange); });
}

// Works out which row is meant and emits it by names and places, not by index. Any column of the
// node will do; a site without rows emits nothing.
void TTreeViewForm::requestTrend(const QModelIndex &index) {
    if (!index.isValid())
        return;
    const QModelIndex node = index.siblingAtColumn(0);
    const QModelIndex site = node.parent().isValid() ? node.parent() : node;
    const QModelIndex row = node.parent().isValid() ? node : m_model->index(0, 0, site);
    if (!row.isValid())
        return;
    const QString label = m_model->nodeData(row).Name;
    // Labels may repeat within a site, so the rows up to and including this one are counted. With
    // rows A, B, A, the last one gives 2; the result is at least 1.
    int occurrence = 0;
    for (int before = 0; before <= row.row(); ++before)
        occurrence += m_model->nodeData(m_model->index(before, 0, site)).Name == label ? 1 : 0;
    Q_EMIT trendRequested(m_model->nodeData(site).Name, m_model->sitePlace(site), label,
                          occurrence);
}

void TTreeViewForm::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // applyThemeColours() sets the form's palette, which sends this same event again; the flag
    // ends that recursion.
    if (event->type() == QEvent::PaletteChange && !m_applyingColours)
        applyThemeColours();
    else if (event->type() == QEvent::FontChange)
        resizeColumns();
}

void TTreeViewForm::applyThemeColours() {
    const QScopedValueRollback<bool> applying(m_applyingColours, true);
    // The form shows the button face; its own palette follows the application's otherwise.
    QPalette formPalette = palette();
    formPalette.setColor(QPalette::Window, formPalette.color(QPalette::Button));
    setPalette(formPalette);
    // The tree's selection: dark or light enough for the selection's text.
    QPalette treePalette = ui->VST->palette();
    // The tree's palette is read after the form's was set, so it builds on the new colours. The
    // disabled group keeps its highlight.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        treePalette.setColor(group, QPalette::Highlight,
                             ReportColors::selectionBackground(formPalette, group));
    ui->VST->setPalette(treePalette);
}

void TTreeViewForm::resizeColumns() {
    QHeaderView *header = ui->VST->header();
    const LayoutScale scale(font());
    for (int column = 0; column < ReportTreeModel::ViewColumnCount; ++column) {
        // If scaling turns 100 into 125 and the heading needs 140, the column gets 140.
        int width = qMax(scale.pixels(columnWidths[column]), header->sectionSizeHint(column));
        if (column == ReportTreeModel::TrendColumn)
            width = trendColumnWidth(width);
        if (header->sectionSize(column) != width)
            header->resizeSection(column, width);
    }
}

// Starts from the designed width and can only grow it. Collapsed rows are measured too, so
// expanding a site needs no new width.
int TTreeViewForm::trendColumnWidth(int designed) const {
    int width = designed;
    const QFontMetrics metrics = ui->VST->fontMetrics();
    auto fit = [&](const QModelIndex &node) {
        const QVariant trend =
            node.siblingAtColumn(ReportTreeModel::TrendColumn).data(ReportTreeModel::TrendRole);
        // Nodes without a trend, or with a trend but no known change, do not affect the width.
        if (trend.isValid())
            if (const std::optional<qint64> change = trend.value<RowTrend>().change)
                width = qMax(width, ReportItemDelegate::trendCellWidth(*change, metrics));
    };
    for (int site = 0; site < m_model->rowCount(); ++site) {
        const QModelIndex siteIndex = m_model->index(site, 0);
        fit(siteIndex);
        for (int row = 0; row < m_model->rowCount(siteIndex); ++row)
            fit(m_model->index(row, 0, siteIndex));
    }
    return width;
}

// A selection range covers rows of a single parent, so the sites get one range and each site's
// rows another.
void TTreeViewForm::selectAll() {
    QItemSelection all;
    const int sites = m_model->rowCount();
    if (sites == 0)
        return;
    // The ranges span all view columns because selectedRows(), which selectionText() reads, leaves
    // out rows that are selected in part.
    const int lastColumn = ReportTreeModel::ViewColumnCount - 1;
    all.select(m_model->index(0, 0), m_model->index(sites - 1, lastColumn));
    for (int site = 0; site < sites; ++site) {
        const QModelIndex parent = m_model->index(site, 0);
        const int rows = m_model->rowCount(parent);
        if (rows > 0)
            all.select(m_model->index(0, 0, parent), m_model->index(rows - 1, lastColumn, parent));
    }
    ui->VST->selectionModel()->select(all, QItemSelectionModel::ClearAndSelect);
}

QString TTreeViewForm::selectionText() const {
    QList<int> sites;
    // Maps a row to its site and adds each site once: two selected rows of one site copy that site
    // a single time. Invalid indexes are ignored, which covers a tree without a current node.
    auto addSiteOf = [&sites](const QModelIndex &index) {
        const QModelIndex site = index.parent().isValid() ? index.parent() : index;
        if (site.isValid() && !sites.contains(site.row()))
            sites << site.row();
    };
    for (const QModelIndex &index : ui->VST->selectionModel()->selectedRows())
        addSiteOf(index);
    if (sites.isEmpty())
        addSiteOf(ui->VST->currentIndex().siblingAtColumn(0));
    if (sites.isEmpty())
        return {};
    // The selection comes in no useful order; sorting by row puts the sites as the view shows
    // them, so 4, 1 becomes 1, 4.
    std::sort(sites.begin(), sites.end());
    return ReportExport::tabSeparated(*m_model, sites);
}

void TTreeViewForm::copySelection() {
    // With nothing to copy, the clipboard keeps what it holds.
    const QString text = selectionText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

QTreeView *TTreeViewForm::VST() const {
    return ui->VST;
}

QModelIndex TTreeViewForm::addSite() {
    return m_model->appendSite();
}

QModelIndex TTreeViewForm::addRow(const QModelIndex &site) {
    return m_model->appendRow(site);
}

QModelIndex TTreeViewForm::firstSite() const {
    return m_model->index(0, 0);
}

QModelIndex TTreeViewForm::firstChild(const QModelIndex &node) const {
    // Children hang below column 0, so an index from another column is moved there first.
    return m_model->index(0, 0, node.siblingAtColumn(0));
}

QModelIndex TTreeViewForm::nextSibling(const QModelIndex &node) const {
    return node.sibling(node.row() + 1, 0);
}

void TTreeViewForm::removeNodesFrom(const QModelIndex &node) {
    m_model->removeNodesFrom(node.siblingAtColumn(0));
}

void TTreeViewForm::reserveSites(int count) {
    m_model->reserveSites(count);
}

void TTreeViewForm::reserveRows(const QModelIndex &site, int count) {
    m_model->reserveRows(site.siblingAtColumn(0), count);
}

void TTreeViewForm::SetNodeData(const QModelIndex &node, const TNodeData &record) {
    m_model->setNodeData(node, record);
}

void TTreeViewForm::SetNodeTexts(const QModelIndex &node, const NodeRecord::Utf8Texts &texts,
                                 qint32 level) {
    m_model->setNodeTexts(node, texts, level);
}

TNodeData TTreeViewForm::nodeData(const QModelIndex &node) const {
    return m_model->nodeData(node);
}

bool TTreeViewForm::isExpanded(const QModelIndex &node) const {
    const QModelIndex site = node.siblingAtColumn(0);
    // The view cannot answer for nodes it has not been told of, so the pending set does. Just
    // top-level nodes can count as expanded here.
    if (m_model->isBuilding())
        return !site.parent().isValid() && m_pendingExpansions.contains(site.row());
    return ui->VST->isExpanded(site);
}

void TTreeViewForm::setExpanded(const QModelIndex &node, bool expanded) {
    const QModelIndex target = node.siblingAtColumn(0);
    // An unchanged state returns before any write, so loading a site that is already in the wanted
    // state leaves the settings file alone.
    if (!target.isValid() || isExpanded(target) == expanded)
        return;
    if (expanded && !m_model->hasChildren(target))
        return;
    if (m_model->isBuilding()) {
        // The view sees the nodes only once the build ends; it is expanded then.
        if (expanded)
            m_pendingExpansions.insert(target.row());
        else
            m_pendingExpansions.remove(target.row());
        // The pending set is changed first: if the write throws, the expansion still takes effect
        // when the build ends.
        storeExpansion(target, expanded);
        return;
    }
    {
        // Keeps VSTExpanded() and VSTCollapsed() from storing the flag a second time and from
        // scrolling. The block ends before the write below, so the flag is already restored if
        // that throws.
        const QScopedValueRollback<bool> inCode(m_expandingInCode, true);
        ui->VST->setExpanded(target, expanded);
    }
    // Asks the view again, so that a flag is stored only for a state the node really took.
    if (isExpanded(target) == expanded)
        storeExpansion(target, expanded);
}

void TTreeViewForm::toggle(const QModelIndex &node) {
    setExpanded(node, !isExpanded(node));
}

void TTreeViewForm::beginUpdate() {
    m_model->beginBatch();
}

void TTreeViewForm::endUpdate() {
    // The batch must close first: its reset makes the nodes known to the view, and would drop
    // expansions made before it. An inner endUpdate() leaves the model building and returns below.
    m_model->endBatch();
    if (m_model->isBuilding())
        return;
    const QScopedValueRollback<bool> inCode(m_expandingInCode, true);
    // The set is emptied before the view is touched, so the next build starts without old rows.
    // The flags were stored by setExpanded(), hence no write here.
    for (const int row : std::exchange(m_pendingExpansions, {}))
        ui->VST->setExpanded(m_model->index(row, 0), true);
}

void TTreeViewForm::clear() {
    // A model reset ends every expansion without notifications, and drops the current and
    // the selected node.
    m_model->clear();
    ui->VST->scrollToTop();
    ui->VST->horizontalScrollBar()->setValue(0);
}

void TTreeViewForm::repaintTree() {
    ui->VST->viewport()->update();
}

QString TTreeViewForm::expansionSection(const TNodeData &site) {
    // A decoded name may hold line breaks and other control characters, which would end the
    // section's line in the settings file and let the name write lines of its own. They are
    // written as "%" and two hex digits instead; any other name is used as it is.
    QString section = QStringLiteral("Site.");
    section.reserve(section.size() + site.Name.size());
    for (const QChar c : site.Name) {
        // "%%1" keeps its first percent sign and has "%1" replaced, so a line feed (0x0A) becomes
        // "%0A" and 0x7F becomes "%7F". toUpper() applies to this piece alone and leaves the
        // name's letters as they are.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            section += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            section += c;
    }
    return section;
}

void TTreeViewForm::VSTExpanded(const QModelIndex &index) {
    if (m_expandingInCode)
        return;
    storeUserExpansion(index, true);
    // Reached even when the write failed, since storeUserExpansion() catches the error.
    scrollChildrenIntoView(index);
}

void TTreeViewForm::VSTCollapsed(const QModelIndex &index) {
    if (m_expandingInCode)
        return;
    storeUserExpansion(index, false);
}

// The section depends on the name alone, so sites of the same name share one flag and the last
// write counts. Errors pass to the caller.
void TTreeViewForm::storeExpansion(const QModelIndex &index, bool expanded) {
    m_settings.WriteBool(expansionSection(m_model->nodeData(index)), QStringLiteral("expanded"),
                         expanded);
}

// Runs inside the view's notification: nothing may be thrown from here.
void TTreeViewForm::storeUserExpansion(const QModelIndex &index, bool expanded) {
    QString failure;
    try {
        storeExpansion(index, expanded);
        return;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = tr("Unknown error");
    }
    qCWarning(lcReport) << "expansion flag not stored:" << failure;
    // The report function may be empty; the failure is then just logged.
    if (m_reportError)
        m_reportError(failure);
}

// Brings as many of the node's children into view as fit, keeping the node itself visible.
void TTreeViewForm::scrollChildrenIntoView(const QModelIndex &index) {
    const int children = m_model->rowCount(index);
    if (children == 0)
        return;
    // The order matters, as the second call wins. With room for 10 lines and 30 children, the
    // first call brings the last child into view and the second scrolls back up to the node,
    // leaving its first 9 children below it.
    ui->VST->scrollTo(m_model->index(children - 1, 0, index), QAbstractItemView::EnsureVisible);
    ui->VST->scrollTo(index, QAbstractItemView::EnsureVisible);
}
