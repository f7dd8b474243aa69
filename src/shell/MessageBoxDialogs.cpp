#include "shell/MessageBoxDialogs.h"
#include "core/ProductName.h"
#include "look/ServiceText.h"
#include "shell/BoxTitleRoom.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

namespace {
// Set once during static initialisation, so it keeps the name productName() gives at that time.
const QString ProgramCaption = productName();

// A box's label wraps between words only, and is at most about half the screen wide (500
// pixels at most) before a word that does not fit is cut: a word wider than half that may break
// anywhere, so that a message of one long word (the service's may be 255 characters) shows whole.
QString wrappedAnywhere(const QMessageBox &box, const QString &text) {
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int boxWidth = screen ? qMin(screen->availableGeometry().width() / 2, 500) : 500;
    return ServiceText::breakableAnywhere(text, box.fontMetrics(), boxWidth / 2);
}

int runBox(QMessageBox::Icon icon, const QString &caption, const QString &text,
           QMessageBox::StandardButtons buttons, QWidget *owner = nullptr) {
    // With an owner the box is centred over it as it shows (its position counts also while it
    // is hidden); without one, over the screen. Either way the box is application-modal.
    QMessageBox box(icon, caption, QString(), buttons, owner);
    box.setTextFormat(Qt::PlainText);
    box.setText(wrappedAnywhere(box, text));
    box.setWindowModality(Qt::ApplicationModal);
    BoxTitleRoom::reserve(box);
    return box.exec();
}
} // namespace

MessageBoxDialogs::MessageBoxDialogs(QWidget *mainWindow)
    : m_mainWindow(mainWindow) {}

void MessageBoxDialogs::warning(const QString &text) {
    runBox(QMessageBox::Warning, tr("Warning"), text, QMessageBox::Ok);
}

void MessageBoxDialogs::information(const QString &text) {
    runBox(QMessageBox::Information, ProgramCaption, text, QMessageBox::Ok, m_mainWindow);
}

bool MessageBoxDialogs::question(const QString &caption, const QString &text) {
    // Escape or the close button counts as No, so only a deliberate Yes gives true.
    return runBox(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

void MessageBoxDialogs::error(const QString &text) {
    runBox(QMessageBox::Critical, ProgramCaption, text, QMessageBox::Ok);
}

void MessageBoxDialogs::pageNotOpened(const QString &address) {
    QMessageBox box(QMessageBox::Warning, ProgramCaption,
                    tr("No web browser could be started to open this page. You can copy its "
                       "address and open it yourself:\n\n%1")
                        .arg(address),
                    QMessageBox::Ok, m_mainWindow);
    box.setObjectName(QStringLiteral("PageNotOpenedBox"));
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.setWindowModality(Qt::ApplicationModal);
    BoxTitleRoom::reserve(box);
    box.exec();
}

QString MessageBoxDialogs::saveFileName(const QString &caption, const QString &folder,
                                        const QString &suggestedName, const QString &filter) {
    // The folder and name are joined as the preselected file: "/tmp" and "a.txt" give
    // "/tmp/a.txt". An empty string comes back when the user cancels.
    return QFileDialog::getSaveFileName(m_mainWindow, caption, QDir(folder).filePath(suggestedName),
                                        filter);
}
