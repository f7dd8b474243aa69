#pragma once

#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>
#include <functional>

class QAction;
class QMenu;

// The notification-area icon with its menu. It keeps the menu's "Restore" and "Hide" items in
// step with the window and turns clicks on the icon into restore and hide requests.
class TrayIcon : public QObject {
    Q_OBJECT

public:
    TrayIcon(const QIcon &icon, QObject *parent = nullptr);
    ~TrayIcon() override;

    // True when a tray host is running, so that a hidden window can be brought back.
    static bool isAvailable();

    void show();
    // Brings the window items up to date: "Hide" enabled and default while the window is
    // shown, "Restore" disabled; the reverse while it is hidden.
    void updateWindowItems(bool windowShown);

    QMenu *TrayMenu() const { return m_menu; }
    QSystemTrayIcon *icon() { return &m_icon; }

    QAction *OnlineSupport1 = nullptr;
    QAction *UserForum2 = nullptr;
    QAction *UpdateSoftware1 = nullptr;
    QAction *Maximize1 = nullptr;
    QAction *Minimize1 = nullptr;
    QAction *Exit2 = nullptr;

    // Reports whether the window is shown right now; set by the owner.
    std::function<bool()> windowShown;

    // Handles an activation of the icon as the tray host reports it.
    void handleActivation(QSystemTrayIcon::ActivationReason reason);

Q_SIGNALS:
    void restoreRequested();
    void hideRequested();

private:
    QSystemTrayIcon m_icon;
    QMenu *m_menu;
    bool m_shownBeforeClick = false;
};
