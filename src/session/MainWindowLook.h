#pragma once

#include <QSize>

class QLabel;
class QMainWindow;
class QProgressBar;

namespace Ui {
class MainForm;
}

// The main window's sizes and colours: the designed pixel sizes of an 8 point font grown with
// the window's font, and the tool bar's face and captions following the palette.
class MainWindowLook {
public:
    // The designed 600 x 400, and the report's trend column (100 wide) after its counters.
    static constexpr QSize DesignedSize{600 + 100, 400};

    // Status panels 0 to 2 and the progress bar in panel 2.
    struct StatusBar {
        QLabel *const *panels;
        QProgressBar *progressBar;
    };

    static void applyScale(QMainWindow &window, Ui::MainForm &ui, const StatusBar &status);
    // A disabled tool button's caption greys with its picture.
    static void applyColours(QMainWindow &window, Ui::MainForm &ui);
};
