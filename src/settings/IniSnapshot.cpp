#include "settings/IniSnapshot.h"

#include "settings/IniFile.h"

QByteArray IniSnapshot::nameOf(const QString &section, const QString &key) {
    const QString sectionName = IniFile::nameAsRead(section);
    const QString keyName = IniFile::nameAsRead(key);
    QString name;
    name.reserve(sectionName.size() + 1 + keyName.size());
    name.append(sectionName).append(u'\n').append(keyName);
    return std::move(name).toCaseFolded().toUtf8();
}

void IniSnapshot::addKey(const QString &section, const QString &key, qsizetype textBegin,
                         qsizetype textLength) {
    const QByteArray name = nameOf(section, key);
    if (!m_storedTexts.contains(name))
        m_storedTexts.insert(name,
                             QByteArray::fromRawData(m_file.constData() + textBegin, textLength));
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
