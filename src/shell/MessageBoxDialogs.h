#pragma once

#include "core/Dialogs.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

// The program's message boxes as QMessageBox and its save dialog as QFileDialog, all
// application-modal.
class MessageBoxDialogs : public Dialogs {
    Q_DECLARE_TR_FUNCTIONS(MessageBoxDialogs)

public:
    // mainWindow places the information box over it; it may be null.
    explicit MessageBoxDialogs(QWidget *mainWindow);

    // For wiring where the main window is built after its Dialogs.
    void setMainWindow(QWidget *mainWindow) { m_mainWindow = mainWindow; }

    void warning(const QString &text) override;
    void information(const QString &text) override;
    bool question(const QString &caption, const QString &text) override;
    void error(const QString &text) override;
    void pageNotOpened(const QString &address) override;
    QString saveFileName(const QString &caption, const QString &folder,
                         const QString &suggestedName, const QString &filter) override;

private:
    QPointer<QWidget> m_mainWindow;
};
