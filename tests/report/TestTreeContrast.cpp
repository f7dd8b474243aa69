/*
 * Draws the report form with a small tree under a given palette and checks the contrast of its
 * texts in the resulting picture. The palette is applied either before the form is made or once
 * its window is showing. The test then grabs the window, collects the rectangles of cells and
 * headings in window coordinates and hands both to TextContrast::check. Picture and rectangles
 * must come from the same state of the window, so nothing may move or repaint between them.
 */
#include "Looks.h"
#include "TestClass.h"
#include "TextContrast.h"

#include "report/TTreeViewForm.h"
#include "settings/IniSettings.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <optional>

namespace {

TNodeData siteRecord(const QString &name) {
    return TNodeData{name, {}, {}, {}, {}, 0};
}

// The same count fills all four value columns, so each cell of a row has a text to measure.
TNodeData rowRecord(const QString &label, const QString &count) {
    return TNodeData{label, count, count, count, count, 1};
}

} // namespace

// Every text of the report's tree reads against what it is drawn on: site names, rows that are
// selected, focused or neither, and the headings, under light and dark palettes, set before the
// tree is made or changed while it shows.
class TestTreeContrast : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test calls this before every data row, not just once for the class.
    void init();

    void reportTree_data();
    void reportTree();

private:
    // Filled in initTestCase and emptied in cleanupTestCase. The tests never read it; what counts
    // is how long it lives.
    std::optional<ContrastLooks> m_looks;
};

void TestTreeContrast::initTestCase() {
    m_looks.emplace();
}

void TestTreeContrast::cleanupTestCase() {
    m_looks.reset();
}

void TestTreeContrast::init() {
    // A row may leave another palette behind, so each one starts from the light one.
    QApplication::setPalette(lightPalette());
}

void TestTreeContrast::reportTree_data() {
    // Supplies the columns "palette" and "beforeCreation" that reportTree fetches.
    addPaletteRows();
}

void TestTreeContrast::reportTree() {
    QFETCH(QPalette, palette);
    QFETCH(bool, beforeCreation);
    applyPaletteAtCreation(palette, beforeCreation);

    QTemporaryDir folder;
    IniSettings settings;
    settings.setIniFile(folder.filePath(QStringLiteral("vantiro.ini")));
    TTreeViewForm form(settings, [](const QString &) {});
    form.resize(700, 300);
    const QModelIndex shop = form.addSite();
    form.SetNodeData(shop, siteRecord(QStringLiteral("www.example.com")));
    const QStringList labels{QStringLiteral("Today"), QStringLiteral("Yesterday"),
                             QStringLiteral("This Week")};
    for (const QString &label : labels)
        form.SetNodeData(form.addRow(shop), rowRecord(label, QStringLiteral("1267")));
    // This site is never expanded, so its name is drawn in the collapsed state and its row not at
    // all.
    const QModelIndex cafe = form.addSite();
    form.SetNodeData(cafe, siteRecord(QStringLiteral("Café Ünicode")));
    form.SetNodeData(form.addRow(cafe), rowRecord(QStringLiteral("Today"), QStringLiteral("8")));
    form.setExpanded(shop, true);

    // "Today" is selected, "Yesterday" is the focused row, "This Week" is neither.
    QTreeView *tree = form.VST();
    const QModelIndex today = form.firstChild(shop);
    const QModelIndex yesterday = form.nextSibling(today);
    // Rows widens the selection from the one index to all columns, which the check of every
    // "selected" cell relies on.
    tree->selectionModel()->select(today,
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // NoUpdate moves the focus without touching the selection. Otherwise "Yesterday" could become
    // selected too, and no row would be focused only.
    tree->selectionModel()->setCurrentIndex(yesterday, QItemSelectionModel::NoUpdate);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    if (!beforeCreation)
        TextContrast::switchPalette(&form, palette);

    const QImage image = form.grab().toImage();
    QList<TextContrast::Region> regions;
    auto addCell = [&](const QModelIndex &index, const QString &name) {
        // visualRect is relative to the viewport, while the picture shows the whole form, hence
        // the mapping through inWindow. Two pixels less on each side keep the cell's borders out
        // of the measurement.
        const QRect cell = tree->visualRect(index).adjusted(2, 2, -2, -2);
        regions << TextContrast::Region{name,
                                        TextContrast::inWindow(tree->viewport(), cell, &form)};
    };
    addCell(shop, QStringLiteral("site name"));
    addCell(cafe, QStringLiteral("collapsed site name"));
    const QStringList states{QStringLiteral("selected"), QStringLiteral("focused"),
                             QStringLiteral("plain")};
    QModelIndex row = today;
    // The states are listed in the order of the rows: today, then its two next siblings. Three
    // rows of five columns give 15 regions.
    for (const QString &state : states) {
        for (int column = 0; column < 5; ++column)
            addCell(row.siblingAtColumn(column),
                    QStringLiteral("%1 row, column %2").arg(state).arg(column));
        row = form.nextSibling(row);
    }
    QHeaderView *header = tree->header();
    for (int column = 1; column < 5; ++column) {
        // The position already allows for horizontal scrolling and is relative to the header's own
        // viewport, not the tree's.
        const QRect section(header->sectionViewportPosition(column), 0, header->sectionSize(column),
                            header->height());
        regions << TextContrast::Region{
            QStringLiteral("heading %1").arg(column),
            TextContrast::inWindow(header->viewport(), section.adjusted(3, 3, -3, -3), &form)};
    }
    TextContrast::check(image, regions);
}

VANTIRO_TEST_CLASS(TestTreeContrast)

#include "TestTreeContrast.moc"
