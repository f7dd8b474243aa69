#pragma once

#include <QCoreApplication>

#include "update/UpdateDialogs.h"

class QMessageBox;

// The update checker's boxes as QMessageBox windows without an owner. ask and tell are
// application-modal; tellModeless shows a box that leaves every window usable. Style tags in
// the texts are rendered (bold, italics, underlining, colours).
class UpdateMessageBoxDialogs : public UpdateDialogs {
    Q_DECLARE_TR_FUNCTIONS(UpdateMessageBoxDialogs)

public:
    bool ask(const UpdateBox &box) override;
    void tell(const UpdateBox &box) override;
    void tellModeless(const UpdateBox &box, std::function<void()> dismissed) override;

    // Fills a message box from box; the first button is the default, the last the escape
    // button. Used by the three operations; public for the tests of the real boxes.
    static void setUp(QMessageBox &messageBox, const UpdateBox &box);
};
