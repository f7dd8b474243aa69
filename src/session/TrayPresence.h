#pragma once

#include <QIcon>
#include <QObject>
#include <functional>
#include <memory>

class QWidget;
class TrayHostWatcher;
class TrayIcon;

// The window's place in the tray: hiding it there and bringing it back (MinimizeToTray,
// RestoreFromTray, InTray), a start that waits hidden for a tray host, and where a window
// without a tray host goes instead: minimised, never hidden where nobody can reach it.
class TrayPresence : public QObject {
    Q_OBJECT

public:
    struct Parts {
        QWidget &window;
        QIcon icon;
        // Whether a tray host runs right now.
        std::function<bool()> trayAvailable;
        // Tells when a tray host comes up after the start; none where nobody watches.
        TrayHostWatcher *trayHosts = nullptr;
        // The program ends: the window is not hidden or shown any more.
        std::function<bool()> ending;
    };
    // A tray host may come up a few seconds after the program at the start of a login session.
    static constexpr int TrayHostWaitMs = 30000;

    explicit TrayPresence(const Parts &parts, QObject *parent = nullptr);
    ~TrayPresence() override;

    TrayIcon &icon() { return *m_icon; }
    bool InTray() const { return m_inTray; }
    bool trayAvailable() const { return m_trayAvailable(); }

    void MinimizeToTray();
    void RestoreFromTray();
    // Shows the window at start-up; a hidden start waits in the tray, or for a tray host to
    // come up, and shows the window minimised when none does.
    void showAtStart(bool hiddenRequested);
    // A second copy asked this one to come forward: a hidden window stays in the tray.
    void comeForward();
    // A second copy started with "--show", or the notification's action: the window comes
    // back also from the tray; the token lets a Wayland compositor raise it.
    void showOnRequest(const QString &activationToken);
    // The alert's message was clicked: the window comes back and, unless a box is open, takes
    // the keys.
    void showFromAlert();
    // The window was minimised: it goes to the tray instead of the taskbar where there is one.
    void windowMinimised();

private:
    void trayHostAppeared();
    void startHiddenWhenTrayAppears();

    QWidget &m_window;
    std::unique_ptr<TrayIcon> m_icon;
    std::function<bool()> m_trayAvailable;
    std::function<bool()> m_ending;
    bool m_inTray = false;
    // A hidden start waits for a tray host to appear.
    bool m_waitingForTray = false;
};
