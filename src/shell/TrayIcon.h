#pragma once

#include <QDateTime>
#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>

class QAction;
class QMenu;

// The notification-area icon with its menu. It keeps the menu's "Restore" and "Hide" items in
// step with the window, turns clicks on the icon into restore and hide requests, and tells the
// program's state: in its tool tip, in a status line at the top of the menu, and in its picture
// (greyed while logged off, marked after a failure).
class TrayIcon : public QObject {
    Q_OBJECT

public:
    enum class Connection { LoggedOff, LoggedIn, WaitingForNetwork, Failed };

    struct State {
        Connection connection = Connection::LoggedOff;
        QString failure;      // the last failure's short text, for Failed
        QDateTime lastReport; // invalid before the first report
    };

    TrayIcon(const QIcon &icon, QObject *parent = nullptr);
    ~TrayIcon() override;

    // True when a tray host is running, so that a hidden window can be brought back.
    static bool isAvailable();

    // Makes Qt's icon at the first show: Qt chooses between the D-Bus and the XEmbed tray when
    // the icon is made, for good, so it is made once a host is there.
    void show();
    void hide();
    // Brings the window items up to date: "Hide" enabled and default while the window is
    // shown, "Restore" disabled; the reverse while it is hidden.
    void updateWindowItems(bool windowShown);

    void setState(const State &state);
    State state() const { return m_state; }
    // "Vantiro Viewer", the state, and "Last report: <time>" once there is one.
    static QString toolTipText(const State &state);
    // The state in a few words, as the menu's status line shows it.
    static QString stateText(const State &state);
    // The picture for a state: the program's own while logged in, greyed while logged off,
    // with a red mark after a failure.
    static QIcon statePicture(const QIcon &picture, Connection connection);

    QMenu *TrayMenu() const { return m_menu; }
    QSystemTrayIcon *icon() { return &ensureIcon(); }

    // The menu's items, under the original design's names (docs/ARCHITECTURE.md, "Names").
    QAction *StatusLine = nullptr;
    QAction *Refresh = nullptr;
    // Shown while an automatic request waits for its next try.
    QAction *RetryNow = nullptr;
    QAction *OnlineSupport1 = nullptr; // the Help menu's Support1
    QAction *UserForum2 = nullptr;     // the Help menu's UserForum1
    QAction *UpdateSoftware1 = nullptr;
    QAction *Maximize1 = nullptr; // "Restore": brings the window back, does not maximise
    QAction *Minimize1 = nullptr; // "Hide": hides the window to the tray
    QAction *Exit2 = nullptr;     // the File menu's Exit1

    // Reports whether the window is shown right now; set by the owner.
    std::function<bool()> windowShown;
    // Reports whether a refresh can be asked for right now; set by the owner.
    std::function<bool()> refreshAvailable;
    // Reports whether a next try waits that can be had at once; set by the owner.
    std::function<bool()> retryAvailable;

    // Handles an activation of the icon as the tray host reports it.
    void handleActivation(QSystemTrayIcon::ActivationReason reason);

Q_SIGNALS:
    void restoreRequested();
    void hideRequested();

private:
    void updateItems();
    QSystemTrayIcon &ensureIcon();

    QIcon m_picture;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    QMenu *m_menu;
    State m_state;
    bool m_shownBeforeClick = false;
};
