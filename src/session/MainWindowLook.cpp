#include "session/MainWindowLook.h"

#include "look/ActionIcon.h"
#include "look/LayoutScale.h"
#include "look/ThemeColors.h"
#include "ui_MainForm.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>

namespace {
constexpr int DesignedPanelWidths[3] = {100, 350, 150};
const QColor ToolBarFace(242, 243, 243);

// Halfway from the caption to the face: plainly unavailable, still legible.
QColor greyed(const QColor &caption, const QColor &face) {
    return QColor::fromRgbF((caption.redF() + face.redF()) / 2,
                            (caption.greenF() + face.greenF()) / 2,
                            (caption.blueF() + face.blueF()) / 2);
}
} // namespace

void MainWindowLook::applyScale(QMainWindow &window, Ui::MainForm &ui, const StatusBar &status) {
    const LayoutScale scale(window.font());
    // The width stays fixed, at the designed width grown with the font.
    const int width = scale.pixels(DesignedSize.width());
    window.setMinimumSize(width, scale.pixels(DesignedSize.height()));
    window.setMaximumWidth(width);
    ui.CoolBar->setFixedHeight(scale.pixels(56));
    ui.Panel1->setFixedHeight(scale.pixels(3));
    for (QToolButton *button : {ui.BtnVantiro, ui.BtnRefresh, ui.BtnLogout}) {
        button->setMinimumSize(scale.size(56, 50));
        button->setIconSize(scale.size(24, 24));
    }
    for (QPushButton *button : {ui.BtnLogin, ui.BtnSavePreferences})
        button->setMaximumWidth(qMax(scale.pixels(75), button->sizeHint().width()));

    // Panel 0 also fits the longest of the connection states it shows.
    QLabel *const *panels = status.panels;
    const QFontMetrics metrics(panels[0]->font());
    int stateWidth = 0;
    for (const char *state : {QT_TRANSLATE_NOOP("TMainForm", "Not Connected"),
                              QT_TRANSLATE_NOOP("TMainForm", "Logged In"),
                              QT_TRANSLATE_NOOP("TMainForm", "Logged Off")})
        stateWidth = qMax(
            stateWidth, metrics.horizontalAdvance(QCoreApplication::translate("TMainForm", state)));
    const int margin = 2 * panels[0]->margin() + metrics.averageCharWidth();
    for (int i = 0; i < 3; ++i) {
        int panelWidth = scale.pixels(DesignedPanelWidths[i]);
        if (i == 0)
            panelWidth = qMax(panelWidth, stateWidth + margin);
        panels[i]->setFixedWidth(panelWidth);
    }
    status.progressBar->setGeometry(0, 0, panels[2]->width(), scale.pixels(16));
}

void MainWindowLook::applyColours(QMainWindow &window, Ui::MainForm &ui) {
    // The tool buttons' light grey face, or its dark equivalent under a dark palette; their
    // captions stay readable on it.
    const QPalette &palette = window.palette();
    const QColor face = ThemeColors::adapted(ToolBarFace, palette);
    const QColor caption = ThemeColors::readable(palette.color(QPalette::ButtonText), face);
    for (QToolButton *button : {ui.BtnVantiro, ui.BtnRefresh, ui.BtnLogout}) {
        QPalette buttonPalette = button->palette();
        buttonPalette.setColor(QPalette::Button, face);
        buttonPalette.setColor(QPalette::ButtonText, caption);
        buttonPalette.setColor(QPalette::Disabled, QPalette::ButtonText, greyed(caption, face));
        button->setPalette(buttonPalette);
    }
    ui.BtnRefresh->setIcon(ActionIcon::icon(ActionIcon::Refresh, *window.style(), caption));
    ui.BtnLogout->setIcon(ActionIcon::icon(ActionIcon::Close, *window.style(), caption));
    // The flat buttons show the tool bar's face through them.
    QPalette barPalette = ui.CoolBar->palette();
    barPalette.setColor(QPalette::Window, face);
    barPalette.setColor(QPalette::Button, face);
    ui.CoolBar->setPalette(barPalette);
    ui.CoolBar->setAutoFillBackground(true);
}
