#include "settings/IniSnapshot.h"

#include "settings/IniFile.h"

IniSnapshot::Name IniSnapshot::nameOf(const QString &section, const QString &key) {
    return {IniFile::nameAsRead(section).toCaseFolded(), IniFile::nameAsRead(key).toCaseFolded()};
}

void IniSnapshot::addKey(const QString &section, const QString &key, const QByteArray &storedText) {
    const Name name = nameOf(section, key);
    if (!m_storedTexts.contains(name))
        m_storedTexts.insert(name, storedText);
}

void IniSnapshot::setKey(const QString &section, const QString &key, const QByteArray &storedText) {
    m_storedTexts.insert(nameOf(section, key), storedText);
}

QString IniSnapshot::value(const QString &section, const QString &key,
                           const QString &fallback) const {
    const auto found = m_storedTexts.constFind(nameOf(section, key));
    return found == m_storedTexts.cend() ? fallback : IniFile::valueOf(*found);
}

bool IniSnapshot::holds(const QString &section, const QString &key,
                        const QByteArray &storedText) const {
    const auto found = m_storedTexts.constFind(nameOf(section, key));
    return found != m_storedTexts.cend() && *found == storedText;
}
