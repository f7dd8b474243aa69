/*
 * Decodes the body once and then answers each lookup by searching the kept text afresh, so no
 * index of keys has to stay in step with it. The address list and the method letter are built on
 * the plain lookup; the message goes through the braced one.
 */
#include "update/UpdateInfoFile.h"

#include "BuildConfig.h"

#include <QStringDecoder>

UpdateInfoFile UpdateInfoFile::parse(const QByteArray &body) {
    QStringDecoder decoder(BuildConfig::ServiceCodePage);
    QString text = decoder.isValid() ? decoder.decode(body) : QString::fromLatin1(body);
    // Bytes that are invalid in the service's code page make the whole body be read again as
    // Latin-1, which accepts any byte.
    if (decoder.hasError())
        text = QString::fromLatin1(body);
    UpdateInfoFile file;
    file.m_text = text.size() >= 2 ? text.left(text.size() - 2) : QString();
    return file;
}

QString UpdateInfoFile::value(const QString &key) const {
    // The "=" belongs to the search, so looking for "#url" does not stop at "#url1=".
    const qsizetype at = m_text.indexOf(key + u'=', 0, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    const qsizetype start = at + key.size() + 1;
    qsizetype end = start;
    while (end < m_text.size() && m_text.at(end).unicode() >= 32)
        ++end;
    return m_text.mid(start, end - start);
}

QString UpdateInfoFile::bracedValue(const QString &key) const {
    const qsizetype at = m_text.indexOf(key + QStringLiteral("={"), 0, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    const qsizetype start = at + key.size() + 2;
    const qsizetype close = m_text.indexOf(u'}', start);
    return m_text.mid(start, (close < 0 ? m_text.size() : close) - start);
}

QStringList UpdateInfoFile::addresses() const {
    QStringList list;
    for (const QString &key : {QStringLiteral("#url"), QStringLiteral("#url0")}) {
        const QString address = value(key);
        if (!address.isEmpty())
            list << address;
    }
    // With both keys above present the numbering goes on at "#url3", with one at "#url2", with
    // neither at "#url1".
    for (qsizetype n = list.size() + 1;; ++n) {
        const QString address = value(QStringLiteral("#url") + QString::number(n));
        if (address.isEmpty())
            break;
        list << address;
    }
    return list;
}

QChar UpdateInfoFile::method() const {
    const QString text = value(QStringLiteral("#method"));
    return text.isEmpty() ? QChar() : text.at(0);
}
