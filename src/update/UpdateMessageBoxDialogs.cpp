/*
 * Turns an UpdateBox into a QMessageBox and shows it in one of three ways. All three go through
 * setUp, which also fixes which button Enter and Escape stand for; ask relies on that choice to
 * turn the click into yes or no. The modal boxes live on the stack until exec returns, the
 * modeless one on the heap until it is closed.
 */
#include "update/UpdateMessageBoxDialogs.h"

#include "update/UpdateLog.h"
#include "update/UpdateStyleText.h"

#include <QMessageBox>
#include <QPushButton>
#include <QStyle>

namespace {

QMessageBox::ButtonRole roleOf(qsizetype index, qsizetype count) {
    if (count == 1)
        return QMessageBox::AcceptRole;
    return index == 0 ? QMessageBox::YesRole : QMessageBox::NoRole;
}

} // namespace

void UpdateMessageBoxDialogs::setUp(QMessageBox &messageBox, const UpdateBox &box) {
    // The box as the user reads it, for the end-to-end runs (X11 gives no way to read it).
    qCDebug(lcUpdate).noquote() << "box" << box.caption << "|" << box.text;
    messageBox.setWindowTitle(box.caption);
    // Set explicitly because the text below is escaped: with automatic detection, a text without
    // tags could show its "&amp;" literally.
    messageBox.setTextFormat(Qt::RichText);
    messageBox.setText(UpdateStyleText::toRichText(box.text));
    switch (box.icon) {
    case UpdateBox::Icon::Information:
        messageBox.setIcon(QMessageBox::Information);
        break;
    case UpdateBox::Icon::Warning:
        messageBox.setIcon(QMessageBox::Warning);
        break;
    case UpdateBox::Icon::Error:
        messageBox.setIcon(QMessageBox::Critical);
        break;
    case UpdateBox::Icon::Question:
        messageBox.setIcon(QMessageBox::Question);
        break;
    // QMessageBox has no icon of this kind, so a picture from the style is drawn at the size of
    // the standard icons.
    case UpdateBox::Icon::Update: {
        const int size = messageBox.style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
        messageBox.setIconPixmap(
            messageBox.style()->standardIcon(QStyle::SP_BrowserReload).pixmap(size, size));
        break;
    }
    }
    const QStringList buttons = box.buttons.isEmpty() ? QStringList{tr("OK")} : box.buttons;
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        QPushButton *button = messageBox.addButton(buttons.at(i), roleOf(i, buttons.size()));
        // A single button becomes both default and escape button, so closing such a box counts as
        // pressing it and ask returns true. With two, closing counts as the last one and gives
        // false.
        if (i == 0)
            messageBox.setDefaultButton(button);
        if (i == buttons.size() - 1)
            messageBox.setEscapeButton(button);
    }
}

bool UpdateMessageBoxDialogs::ask(const UpdateBox &box) {
    QMessageBox messageBox;
    setUp(messageBox, box);
    messageBox.setWindowModality(Qt::ApplicationModal);
    messageBox.exec();
    return messageBox.clickedButton() != nullptr &&
           messageBox.clickedButton() == messageBox.defaultButton();
}

void UpdateMessageBoxDialogs::tell(const UpdateBox &box) {
    QMessageBox messageBox;
    setUp(messageBox, box);
    messageBox.setWindowModality(Qt::ApplicationModal);
    messageBox.exec();
}

void UpdateMessageBoxDialogs::tellModeless(const UpdateBox &box, std::function<void()> dismissed) {
    auto *messageBox = new QMessageBox;
    setUp(*messageBox, box);
    messageBox->setWindowModality(Qt::NonModal);
    // Nobody keeps the pointer, so the box has to delete itself once closed.
    messageBox->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(messageBox, &QMessageBox::finished, messageBox,
                     [dismissed = std::move(dismissed)] {
                         // An empty function may be passed when nobody needs to know; calling it
                         // would throw.
                         if (dismissed)
                             dismissed();
                     });
    messageBox->show();
}
