#pragma once

#include <QSet>

#include "report/NodeRecord.h"
#include "report/TNodeData.h"

#include <QList>
#include <QModelIndex>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class IniSettings;
class QTreeView;
class ReportTreeModel;

namespace Ui {
class TTreeViewForm;
}

// The form that shows the report tree `VST`: sites at the top level, their rows below.
// Nodes are handed out as column-0 model indexes.
//
// Every change of a site node's expansion is stored in the settings file as
// [Site.<name>] expanded=<flag>, whoever causes it. Writes can fail (IniFileError); such an
// error never passes through the view's signals:
// - expansions made through setExpanded()/toggle() (the report loader) are written by that
//   call itself, so a failed write reaches its caller as the exception;
// - expansions the user makes in the view (button, double click, keyboard) are written from
//   the view's notifications, and a failed write is handed to the error report given to the
//   constructor, with the error's own message ("Unable to write to <path>").
// Emptying the tree and removing nodes write nothing.
class TTreeViewForm : public QWidget {
    Q_OBJECT

public:
    // "Report Order" and "Sort Sites by Change", as the header's menu offers them.
    QList<QAction *> orderActions() const { return m_orderActions; }
    using ErrorReport = std::function<void(const QString &message)>;

    TTreeViewForm(IniSettings &settings, ErrorReport reportError, QWidget *parent = nullptr);
    ~TTreeViewForm() override;

    QTreeView *VST() const;
    ReportTreeModel *model() const { return m_model; }

    // Appends a site at the end of the top level. It starts collapsed and without an expand
    // button; its first row gives it the button.
    QModelIndex addSite();
    // Appends a row as the last child of site.
    QModelIndex addRow(const QModelIndex &site);
    QModelIndex firstSite() const;
    QModelIndex firstChild(const QModelIndex &node) const;
    QModelIndex nextSibling(const QModelIndex &node) const;
    // Removes node and every sibling after it, writing nothing to the settings file.
    void removeNodesFrom(const QModelIndex &node);

    // Room for this many sites, or rows of site, appended next.
    void reserveSites(int count);
    void reserveRows(const QModelIndex &site, int count);

    // Replaces the record of node (Level included); node must be a node of the tree.
    void SetNodeData(const QModelIndex &node, const TNodeData &record);
    // The same from the record's texts as UTF-8 bytes, without a TNodeData in between.
    void SetNodeTexts(const QModelIndex &node, const NodeRecord::Utf8Texts &texts, qint32 level);
    TNodeData nodeData(const QModelIndex &node) const;

    bool isExpanded(const QModelIndex &node) const;
    // Expands or collapses node and, when its state changed, stores the site's flag.
    // Throws IniFileError when the settings file refuses the write; the node keeps its new
    // state. A node without children does not expand.
    void setExpanded(const QModelIndex &node, bool expanded);
    void toggle(const QModelIndex &node);

    // Between beginUpdate() and endUpdate() (nested as needed), changed records are announced
    // to the view once, when the outermost endUpdate() is reached.
    void beginUpdate();
    void endUpdate();

    // Removes every node, drops the current and the selected node and scrolls back to the
    // top-left corner. Writes nothing to the settings file.
    void clear();
    // Repaints the tree with the window's next frame, in one paint with the view's own update
    // after a load (painting at once as well would draw the whole tree twice per load).
    void repaintTree();

    // Selects every node (the "Select All" command; the user's next click selects one again).
    void selectAll();
    // The selected sites, or the site of the focused node when nothing is selected, as
    // tab-separated text with a line of headings; empty when there is no such site.
    QString selectionText() const;
    // Puts selectionText() on the clipboard (the "Copy" command, Ctrl+C).
    void copySelection();

    // The settings section of a site's expansion flag: "Site." followed by the name, with
    // control characters (line breaks ...) written as "%" and two upper-case hex digits.
    static QString expansionSection(const TNodeData &site);

Q_SIGNALS:
    // The user asked for a row's trend (a double click on its trend cell, or "Show Trend"); a
    // site stands for its first row. occurrence tells which of the site's rows of that label it
    // is (1 for the first).
    void trendRequested(const QString &site, int sitePlace, const QString &row, int rowPlace);

protected:
    void changeEvent(QEvent *event) override;

private:
    void createActions();
    void requestTrend(const QModelIndex &index);
    // Colours of the form and of the tree's selection for the current palette.
    void applyThemeColours();
    // Column widths for the current font: the designed widths, grown with the font, and never
    // narrower than the heading.
    void resizeColumns();
    // The trend column's width: the designed one, or wider for the widest change of any row.
    int trendColumnWidth(int designed) const;
    void VSTExpanded(const QModelIndex &index);
    void VSTCollapsed(const QModelIndex &index);
    void storeExpansion(const QModelIndex &index, bool expanded);
    void storeUserExpansion(const QModelIndex &index, bool expanded);
    void scrollChildrenIntoView(const QModelIndex &index);

    std::unique_ptr<Ui::TTreeViewForm> ui;
    IniSettings &m_settings;
    ErrorReport m_reportError;
    ReportTreeModel *m_model;
    bool m_applyingColours = false;
    // Set while setExpanded() changes a node, which then writes the flag itself.
    bool m_expandingInCode = false;
    // Sites expanded while the model was being built, by row.
    QSet<int> m_pendingExpansions;
    QList<QAction *> m_orderActions;
};
