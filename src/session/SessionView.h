#pragma once

#include <QString>

class XmlDocument;

// What the session workflow needs of the window that shows it: the account fields as they are
// now, whether the window is hidden in the tray, and the report's page. The workflow tells the
// rest (state, status texts, progress, cursor) through its signals.
class SessionView {
public:
    virtual ~SessionView() = default;

    // The texts of the account fields at this moment.
    virtual QString accountName() const = 0;
    virtual QString password() const = 0;
    // The window is hidden in the tray (InTray): no progress window for a report then.
    virtual bool hiddenInTray() const = 0;
    // Exit sends the window to the tray before it logs out.
    virtual void sendToTray() = 0;
    // Writes the window's position and size, before the session's preferences, and the
    // window's own preferences after them; both throw IniFileError when the file refuses.
    virtual void storeLayout() = 0;
    virtual void storeWindowPreferences() = 0;

    // The report: loads the summary document into the tree (reportCount 0 builds it anew; a
    // loaded report counts) and announces it when alert is true; may throw, which fails the
    // request.
    virtual void loadReport(XmlDocument &document, int &reportCount, bool alert) = 0;
    // Shows the General Summary page's tab and makes it the active page.
    virtual void showReportPage() = 0;
    // The Settings page becomes active; focusAccount puts the keys into the user name.
    virtual void showSettingsPage(bool focusAccount) = 0;
    // Logout empties the tree; DoLogout hides the page's content.
    virtual void emptyReport() = 0;
    virtual void hideReport() = 0;
};
