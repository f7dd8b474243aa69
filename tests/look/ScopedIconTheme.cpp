/*
 * Replaces Qt's icon theme name and search paths for an object's lifetime, and writes a small
 * theme of solid squares to use with it.
 */
#include "ScopedIconTheme.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>

// Both old values are read in the initialiser list, before the body overwrites them.
ScopedIconTheme::ScopedIconTheme(const QString &folder, const QString &name)
    : m_searchPaths(QIcon::themeSearchPaths())
    , m_name(QIcon::themeName()) {
    QIcon::setThemeSearchPaths({folder});
    QIcon::setThemeName(name);
}

ScopedIconTheme::~ScopedIconTheme() {
    QIcon::setThemeName(m_name);
    QIcon::setThemeSearchPaths(m_searchPaths);
}

bool ScopedIconTheme::write(const QString &folder) {
    const QString actions = folder + QStringLiteral("/vantiro-test/24x24/actions");
    if (!QDir().mkpath(actions))
        return false;
    QFile index(folder + QStringLiteral("/vantiro-test/index.theme"));
    if (!index.open(QIODevice::WriteOnly) ||
        index.write("[Icon Theme]\nName=vantiro-test\nDirectories=24x24/actions\n\n"
                    "[24x24/actions]\nSize=24\nType=Fixed\n") < 0)
        return false;
    // Closing writes out what is still buffered, so index.theme is complete before the theme is
    // used.
    index.close();
    QImage picture(24, 24, QImage::Format_ARGB32);
    picture.fill(Qt::darkGreen);
    for (const char *name : {"view-refresh", "window-close", "dialog-close"}) {
        if (!picture.save(actions + u'/' + QLatin1String(name) + QStringLiteral(".png")))
            return false;
    }
    return true;
}
