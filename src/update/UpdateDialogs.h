#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// One message box of the update checker: caption, icon, text and buttons. Texts break lines
// with "\n" and may hold style tags in square brackets ("[b]" ... "[]", "[NAVY]", "[DEF]").
struct UpdateBox {
    enum class Icon { Information, Warning, Error, Question, Update };

    QString caption;
    Icon icon = Icon::Information;
    QString text;
    QStringList buttons; // the first one answers yes; the last one is the escape button

    bool operator==(const UpdateBox &other) const = default;
};

// The update checker's message boxes. The real one shows QMessageBox windows without an owner.
class UpdateDialogs {
public:
    virtual ~UpdateDialogs() = default;

    // A modal question; true when the first button was chosen.
    virtual bool ask(const UpdateBox &box) = 0;
    // A modal message with one button.
    virtual void tell(const UpdateBox &box) = 0;
    // A message that leaves the rest of the program usable while it is open; returns at once.
    // dismissed runs once the user has closed it.
    virtual void tellModeless(const UpdateBox &box, std::function<void()> dismissed) = 0;
};
