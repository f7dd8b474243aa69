#include "shell/TrayIcon.h"

#include "core/ProductName.h"

#include <QAction>
#include <QMenu>

TrayIcon::TrayIcon(const QIcon &icon, QObject *parent)
    : QObject(parent)
    , m_icon(icon)
    , m_menu(new QMenu) {
    m_menu->setObjectName(QStringLiteral("TrayMenu"));
    auto add = [this](const char *name, const QString &caption) {
        QAction *action = m_menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    OnlineSupport1 = add("OnlineSupport1", QStringLiteral("Online Support..."));
    UserForum2 = add("UserForum2", QStringLiteral("User Forum..."));
    UpdateSoftware1 = add("UpdateSoftware1", QStringLiteral("Update Software..."));
    m_menu->addSeparator()->setObjectName(QStringLiteral("N3"));
    Maximize1 = add("Maximize1", QStringLiteral("Restore"));
    Minimize1 = add("Minimize1", QStringLiteral("Hide"));
    m_menu->addSeparator()->setObjectName(QStringLiteral("N2"));
    Exit2 = add("Exit2", QStringLiteral("Exit"));

    m_icon.setToolTip(QStringLiteral("Open %1").arg(productName()));
    m_icon.setContextMenu(m_menu);
    connect(m_menu, &QMenu::aboutToShow, this, [this] {
        if (windowShown)
            updateWindowItems(windowShown());
    });
    connect(&m_icon, &QSystemTrayIcon::activated, this, &TrayIcon::handleActivation);
}

TrayIcon::~TrayIcon() {
    delete m_menu;
}

bool TrayIcon::isAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::show() {
    m_icon.show();
}

void TrayIcon::updateWindowItems(bool shown) {
    Minimize1->setEnabled(shown);
    Maximize1->setEnabled(!shown);
    m_menu->setDefaultAction(shown ? Minimize1 : Maximize1);
}

void TrayIcon::handleActivation(QSystemTrayIcon::ActivationReason reason) {
    const bool shown = windowShown ? windowShown() : true;
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        // One click restores a hidden window and leaves a shown one alone.
        m_shownBeforeClick = shown;
        if (!shown)
            Q_EMIT restoreRequested();
        break;
    case QSystemTrayIcon::DoubleClick:
        // A double click acts on the state before its first click: a window that was shown
        // is hidden (the menu's default item); one the first click restored stays shown.
        if (m_shownBeforeClick && shown)
            Q_EMIT hideRequested();
        break;
    default:
        break;
    }
}
