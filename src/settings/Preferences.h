#pragma once

#include <QString>

class IniSettings;

// Every key of the settings file that the window and the session read or write, in one table
// (Preferences.cpp): its section, its key and its default. The rest of the program names a
// preference, never a section or key. The sites' expansion keys are the report tree's own.
class Preferences {
public:
    enum class Flag {
        AutoLogin,
        AutoRefresh,
        SummaryAlert,
        AutoUpdateCheck,
        // Its default depends on the desktop (see flag() with a default).
        DesktopNotifications,
        KeepHistory,
        SmartAlerts,
        // The report's alert only when a counter or a site changed since the report before.
        AlertOnlyOnChange,
    };
    // The window's position and size default to the window's own, the alert factor to the
    // alert rule's.
    enum class Number { WindowLeft, WindowTop, WindowHeight, WindowWidth, AlertFactor };
    enum class Text { Username, Password };

    explicit Preferences(IniSettings &file)
        : m_file(file) {}

    bool flag(Flag preference) const;
    bool flag(Flag preference, bool defaultValue) const;
    int number(Number preference, int defaultValue) const;
    QString text(Text preference) const;
    // Writes throw IniFileError, as the file's own writes do.
    void setFlag(Flag preference, bool value);
    void setNumber(Number preference, int value);
    void setText(Text preference, const QString &value);

    // Where a preference is kept: for messages and tests.
    struct Key {
        const char *section;
        const char *key;
    };
    static Key keyOf(Flag preference);
    static Key keyOf(Number preference);
    static Key keyOf(Text preference);

private:
    IniSettings &m_file;
};
