/*
 * Maps each preference to its section and key in the settings file through three constant tables,
 * one per value type. Reads and writes take the same path: keyOf() finds the row with rowOf(),
 * section() and name() turn its strings into QString, and the IniSettings reference does the
 * access. No value is cached here, so every call goes to that object, which must outlive this one.
 */
#include "settings/Preferences.h"

#include "settings/IniSettings.h"

#include <array>

namespace {
struct FlagRow {
    Preferences::Flag preference;
    Preferences::Key key;
    bool defaultValue;
};
struct NumberRow {
    Preferences::Number preference;
    Preferences::Key key;
};
struct TextRow {
    Preferences::Text preference;
    Preferences::Key key;
};

using F = Preferences::Flag;
using N = Preferences::Number;
using T = Preferences::Text;

// Only flags carry a default in their row. The array's size follows from the rows, so a new
// enumerator without a row still compiles; rowOf() then has nothing to find.
constexpr std::array Flags{
    FlagRow{F::AutoLogin, {"Settings", "autologin"}, true},
    FlagRow{F::AutoRefresh, {"Settings", "autorefresh"}, true},
    FlagRow{F::SummaryAlert, {"Settings", "summaryalert"}, true},
    FlagRow{F::AutoUpdateCheck, {"Settings", "autoupdatecheck"}, true},
    FlagRow{F::DesktopNotifications, {"Settings", "desktopnotifications"}, false},
    FlagRow{F::KeepHistory, {"Settings", "keephistory"}, true},
    FlagRow{F::SmartAlerts, {"Settings", "smartalerts"}, false},
    FlagRow{F::AlertOnlyOnChange, {"Settings", "alertonlyonchange"}, false},
};
constexpr std::array Numbers{
    NumberRow{N::WindowLeft, {"Layout", "mfl"}},
    NumberRow{N::WindowTop, {"Layout", "mft"}},
    NumberRow{N::WindowHeight, {"Layout", "mfh"}},
    NumberRow{N::WindowWidth, {"Layout", "mfw"}},
    NumberRow{N::AlertFactor, {"Settings", "alertfactor"}},
};
constexpr std::array Texts{
    TextRow{T::Username, {"Account", "Username"}},
    TextRow{T::Password, {"Account", "Password"}},
};

// Linear search by enumerator, so row order is free. The reference points into a constant table
// and stays valid after the return. Each enumerator must have a row, because the end of the loop
// is declared unreachable.
template <typename Rows, typename Preference> const auto &rowOf(const Rows &rows, Preference p) {
    for (const auto &row : rows)
        if (row.preference == p)
            return row;
    Q_UNREACHABLE();
}

QString section(Preferences::Key key) {
    return QString::fromLatin1(key.section);
}

QString name(Preferences::Key key) {
    return QString::fromLatin1(key.key);
}
} // namespace

Preferences::Key Preferences::keyOf(Flag preference) {
    return rowOf(Flags, preference).key;
}

Preferences::Key Preferences::keyOf(Number preference) {
    return rowOf(Numbers, preference).key;
}

Preferences::Key Preferences::keyOf(Text preference) {
    return rowOf(Texts, preference).key;
}

bool Preferences::flag(Flag preference) const {
    return flag(preference, rowOf(Flags, preference).defaultValue);
}

bool Preferences::flag(Flag preference, bool defaultValue) const {
    const Key key = keyOf(preference);
    return m_file.ReadBool(section(key), name(key), defaultValue);
}

// Numbers have no default in the table: the caller supplies the one that fits its window or rule.
int Preferences::number(Number preference, int defaultValue) const {
    const Key key = keyOf(preference);
    return m_file.ReadInteger(section(key), name(key), defaultValue);
}

QString Preferences::text(Text preference) const {
    const Key key = keyOf(preference);
    return m_file.ReadString(section(key), name(key), QString());
}

void Preferences::setFlag(Flag preference, bool value) {
    const Key key = keyOf(preference);
    m_file.WriteBool(section(key), name(key), value);
}

void Preferences::setNumber(Number preference, int value) {
    const Key key = keyOf(preference);
    m_file.WriteInteger(section(key), name(key), value);
}

void Preferences::setText(Text preference, const QString &value) {
    const Key key = keyOf(preference);
    m_file.WriteString(section(key), name(key), value);
}
