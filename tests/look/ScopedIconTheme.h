#pragma once

#include <QString>
#include <QStringList>

// Names an icon theme found in a folder of its own until the object goes, as a desktop does.
class ScopedIconTheme {
public:
    ScopedIconTheme(const QString &folder, const QString &name);
    ~ScopedIconTheme();
    ScopedIconTheme(const ScopedIconTheme &) = delete;
    ScopedIconTheme &operator=(const ScopedIconTheme &) = delete;

    // Writes the theme "vantiro-test" into folder, with the action icons the tool bar asks for,
    // each a dark green square.
    static bool write(const QString &folder);

private:
    QStringList m_searchPaths;
    QString m_name;
};
