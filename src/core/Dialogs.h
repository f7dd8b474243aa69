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
};
