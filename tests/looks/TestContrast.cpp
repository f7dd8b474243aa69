/*
 * Shows four of the program's windows under a light and a dark palette and measures how well their
 * texts stand out. Each test makes its window after applyPalette, shows it, switches the palette
 * if the row asks for that, and only then grabs the picture. Named rectangles, from controlTexts
 * or built by hand for the tree, go with the picture to checkContrast, where RenderedText::measure
 * finds ink and background. Picture and rectangles both use the window's coordinates.
 */
#include "LooksTests.h"
#include "RenderedText.h"

#include "report/TTreeViewForm.h"
#include "settings/IniSettings.h"
#include "shell/AboutBox.h"
#include "shell/DesktopAlertWindow.h"
#include "shell/ProgramIcon.h"
#include "shell/ProgressWindowFrame.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {
// A text region of a window: what it shows and where, in the window's coordinates.
struct TextRegion {
    QString name;
    QRect rect;
};

// A site has no counts, so only its name is measured below.
TNodeData siteRecord(const QString &name) {
    return TNodeData{name, {}, {}, {}, {}, 0};
}

// Each column gets text, since a cell of one colour would have its background as ink and fail the
// check.
TNodeData rowRecord(const QString &label, const QString &count) {
    return TNodeData{label, count, count, count, count, 1};
}

// Only the corner is mapped; the size stays the same. A cell at (0, 40) in a viewport that starts
// at (1, 25) of the window gives (1, 65).
QRect inWindow(const QWidget *widget, const QRect &rect, const QWidget *window) {
    return QRect(widget->mapTo(window, rect.topLeft()), rect.size());
}

// Every label and button with text inside window, less a margin for frames and bevels.
QList<TextRegion> controlTexts(QWidget *window) {
    // isVisible() is false until the window is shown, so this has to be called after show().
    QList<TextRegion> regions;
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (label->isVisible() && !label->text().isEmpty())
            regions << TextRegion{
                label->objectName(),
                inWindow(label, label->contentsRect().adjusted(1, 0, -1, 0), window)};
    }
    // The margin is wider than for labels, 5 pixels on each side: a button of 80 by 24 is measured
    // over 70 by 14.
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (button->isVisible() && !button->text().isEmpty())
            regions << TextRegion{button->objectName(),
                                  inWindow(button, button->rect().adjusted(5, 5, -5, -5), window)};
    }
    return regions;
}

// Changes the desktop's palette while window shows, and waits until window has taken it.
void switchPalette(QWidget *window, const QPalette &palette) {
    QApplication::setPalette(palette);
    // QTRY_COMPARE runs the event loop while it waits, which lets the palette change reach the
    // window.
    QTRY_COMPARE(window->palette().color(QPalette::Text), palette.color(QPalette::Text));
    QTRY_COMPARE(window->palette().color(QPalette::Base), palette.color(QPalette::Base));
}

void checkContrast(const QImage &image, const QList<TextRegion> &regions) {
    // A window in which no text was found fails here instead of passing with nothing measured.
    QVERIFY(!regions.isEmpty());
    for (const TextRegion &region : regions) {
        const RenderedText seen = RenderedText::measure(image, region.rect);
        // Written before the check, since the first region that fails ends the function and later
        // ones are not measured.
        qInfo("%-28s ink %s on %s: %.2f:1", qPrintable(region.name), qPrintable(seen.ink.name()),
              qPrintable(seen.background.name()), seen.contrast);
        // A ratio of 4.496 fails, though the message rounds it to 4.50:1.
        QVERIFY2(seen.contrast >= 4.5,
                 qPrintable(QStringLiteral("%1: %2 on %3 is only %4:1")
                                .arg(region.name, seen.ink.name(), seen.background.name())
                                .arg(seen.contrast, 0, 'f', 2)));
    }
}
} // namespace

class TestContrast : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void reportTree_data();
    void reportTree();
    void desktopAlert_data();
    void desktopAlert();
    void aboutBox_data();
    void aboutBox();
    void progressWindow_data();
    void progressWindow();

private:
    // Applies the row's palette: set before the window is made, or changed while it shows.
    void applyPalette(bool beforeCreation);

    // Taken in initTestCase and put back at the end, because palette and font belong to the
    // application and outlast this object.
    QPalette m_originalPalette;
    QFont m_originalFont;
};

void TestContrast::initTestCase() {
    m_originalPalette = QApplication::palette();
    m_originalFont = QApplication::font();
    QApplication::setStyle(fusionStyle());
    // Without antialiasing every ink pixel has the text's own colour.
    QFont font = QApplication::font();
    font.setStyleStrategy(QFont::NoAntialias);
    QApplication::setFont(font);
}

void TestContrast::cleanupTestCase() {
    QApplication::setPalette(m_originalPalette);
    QApplication::setFont(m_originalFont);
}

void TestContrast::init() {
    QApplication::setPalette(lightPalette());
}

void TestContrast::applyPalette(bool beforeCreation) {
    // QFETCH reads the current row's data by name, so it works here too, outside the test function
    // itself.
    QFETCH(QPalette, palette);
    applyPaletteAtCreation(palette, beforeCreation);
}

void TestContrast::reportTree_data() {
    addPaletteRows();
}

void TestContrast::reportTree() {
    QFETCH(QPalette, palette);
    QFETCH(bool, beforeCreation);
    applyPalette(beforeCreation);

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
    const QModelIndex cafe = form.addSite();
    form.SetNodeData(cafe, siteRecord(QStringLiteral("Café Ünicode")));
    form.SetNodeData(form.addRow(cafe), rowRecord(QStringLiteral("Today"), QStringLiteral("8")));
    // Only this site is opened; the other stays collapsed so that its name is measured in that
    // state.
    form.setExpanded(shop, true);

    // "Today" is selected, "Yesterday" is the focused row, "This Week" is neither.
    QTreeView *tree = form.VST();
    const QModelIndex today = form.firstChild(shop);
    const QModelIndex yesterday = form.nextSibling(today);
    tree->selectionModel()->select(today,
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // NoUpdate moves the focus without touching the selection, which keeps "selected" and
    // "focused" on two different rows.
    tree->selectionModel()->setCurrentIndex(yesterday, QItemSelectionModel::NoUpdate);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // In these rows the window was made under the other palette and now has to repaint in the new
    // colours.
    if (!beforeCreation)
        switchPalette(&form, palette);

    const QImage image = form.grab().toImage();
    QList<TextRegion> regions;
    auto addCell = [&](const QModelIndex &index, const QString &name) {
        // Two pixels are left off on each side so that lines at the cell's edge are not taken for
        // ink.
        const QRect cell = tree->visualRect(index).adjusted(2, 2, -2, -2);
        regions << TextRegion{name, inWindow(tree->viewport(), cell, &form)};
    };
    addCell(shop, QStringLiteral("site name"));
    addCell(cafe, QStringLiteral("collapsed site name"));
    const QStringList states{QStringLiteral("selected"), QStringLiteral("focused"),
                             QStringLiteral("plain")};
    // The states stand in the order of the rows, so row moves on with them: five columns for each
    // of three states give 15 regions.
    QModelIndex row = today;
    for (const QString &state : states) {
        for (int column = 0; column < 5; ++column)
            addCell(row.siblingAtColumn(column),
                    QStringLiteral("%1 row, column %2").arg(state).arg(column));
        row = form.nextSibling(row);
    }
    QHeaderView *header = tree->header();
    // Headings are measured from column 1 on: 4 regions, which with 2 site names and 15 cells make
    // 21.
    for (int column = 1; column < 5; ++column) {
        const QRect section(header->sectionViewportPosition(column), 0, header->sectionSize(column),
                            header->height());
        regions << TextRegion{QStringLiteral("heading %1").arg(column),
                              inWindow(header->viewport(), section.adjusted(3, 3, -3, -3), &form)};
    }
    checkContrast(image, regions);
}

void TestContrast::desktopAlert_data() {
    addPaletteRows();
}

void TestContrast::desktopAlert() {
    QFETCH(QPalette, palette);
    QFETCH(bool, beforeCreation);
    applyPalette(beforeCreation);

    DesktopAlertWindow alert(QStringLiteral(" Vantiro Viewer"),
                             QStringLiteral("\n\rGeneral Summary Report update complete.\n\r\n\r"
                                            "15 Dec 2026 14:48:15"),
                             ProgramIcon::icon());
    alert.show();
    QVERIFY(QTest::qWaitForWindowExposed(&alert));
    if (!beforeCreation)
        switchPalette(&alert, palette);
    checkContrast(alert.grab().toImage(), controlTexts(&alert));
}

void TestContrast::aboutBox_data() {
    addPaletteRows();
}

void TestContrast::aboutBox() {
    QFETCH(QPalette, palette);
    QFETCH(bool, beforeCreation);
    applyPalette(beforeCreation);

    AboutBox box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    if (!beforeCreation)
        switchPalette(&box, palette);
    // Waits until the box is fully opaque, so that it is not grabbed while still partly
    // transparent.
    QTRY_COMPARE(box.windowOpacity(), 1.0);
    checkContrast(box.grab().toImage(), controlTexts(&box));
}

void TestContrast::progressWindow_data() {
    addPaletteRows();
}

void TestContrast::progressWindow() {
    QFETCH(QPalette, palette);
    QFETCH(bool, beforeCreation);
    applyPalette(beforeCreation);

    ProgressWindowFrame frame;
    frame.setText(QStringLiteral("Downloading General Summary report..."));
    frame.setPosition(40);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    if (!beforeCreation)
        switchPalette(&frame, palette);
    // The text set above is measured through the label or button that shows it; the position has
    // no check of its own.
    checkContrast(frame.grab().toImage(), controlTexts(&frame));
}

int runTestContrast(int argc, char **argv) {
    TestContrast test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestContrast.moc"
