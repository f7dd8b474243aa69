#pragma once

#include <QString>

// Every message box of the program goes through this seam. All boxes are modal: each call
// returns only after the user has answered.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A failure message: caption "Warning", warning icon, one OK button, no owner window.
    virtual void warning(const QString &text) = 0;
    // The program's information box: caption "Vantiro Viewer", information icon, one OK button.
    virtual void information(const QString &text) = 0;
    // A yes/no question with the given caption; true for yes.
    virtual bool question(const QString &caption, const QString &text) = 0;
    // The application's standard error report for an error raised by a user command.
    virtual void error(const QString &text) = 0;
    // No web browser could be started for address: says so and shows the address, selectable,
    // so that the user can copy it.
    virtual void pageNotOpened(const QString &address) = 0;
    // Asks for the name of a file to save, starting in folder (with suggestedName) and showing
    // the files that match filter ("CSV files (*.csv)"); empty when the user cancels.
    virtual QString saveFileName(const QString &caption, const QString &folder,
                                 const QString &suggestedName, const QString &filter) = 0;
};
