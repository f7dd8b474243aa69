#include "settings/IniSettings.h"

#include "settings/IniLine.h"
#include "settings/Utf8Text.h"

#include <algorithm>
#include <limits>
#include <utility>

IniSettings::IniSettings(StringCipher cipher)
    : m_cipher(cipher) {}

IniSettings::SnapshotScope::SnapshotScope(IniSettings &settings)
    : m_settings(settings) {
    // Only the step from 0 to 1 reads the file; inner scopes use that reading.
    if (m_settings.m_snapshotDepth++ == 0)
        m_settings.m_snapshot = m_settings.m_file.snapshot();
}

IniSettings::SnapshotScope::~SnapshotScope() {
    if (--m_settings.m_snapshotDepth == 0)
        m_settings.m_snapshot.reset();
}

IniSettings::WriteBatch::WriteBatch(IniSettings &settings)
    : m_settings(settings) {
    ++m_settings.m_batchDepth;
}

IniSettings::WriteBatch::~WriteBatch() {
    if (--m_settings.m_batchDepth == 0)
        m_settings.m_batch.clear();
}

void IniSettings::WriteBatch::commit() {
    if (m_done || m_settings.m_batchDepth > 1)
        return;
    m_done = true;
    m_settings.writeBatch();
}

void IniSettings::writeBatch() {
    const QList<IniFile::KeyValue> writes = std::exchange(m_batch, {});
    if (writes.isEmpty())
        return;
    if (m_snapshot) {
        // When every key already holds its text, the file stays as it is, as for a single
        // write. Otherwise all are written in order: a key written twice ends as the last said.
        const bool unchanged =
            std::all_of(writes.cbegin(), writes.cend(), [this](const IniFile::KeyValue &write) {
                return m_snapshot->holds(write.section, write.key, write.value.toUtf8());
            });
        if (unchanged) {
            m_file.ensureWritable();
            return;
        }
        m_file.writeValues(writes);
        for (const IniFile::KeyValue &write : writes)
            m_snapshot->setKey(write.section, write.key, write.value.toUtf8());
        return;
    }
    m_file.writeValues(writes);
}

std::optional<QString> IniSettings::batchedValue(const QString &section, const QString &key) const {
    const QString sectionName = IniLine::nameAsRead(section);
    const QString keyName = IniLine::nameAsRead(key);
    for (auto write = m_batch.crbegin(); write != m_batch.crend(); ++write)
        if (IniLine::nameAsRead(write->section).compare(sectionName, Qt::CaseInsensitive) == 0 &&
            IniLine::nameAsRead(write->key).compare(keyName, Qt::CaseInsensitive) == 0)
            return IniLine::valueOf(write->value.toUtf8());
    return std::nullopt;
}

QString IniSettings::readValue(const QString &section, const QString &key,
                               const QString &fallback) const {
    if (m_batchDepth > 0)
        if (const std::optional<QString> batched = batchedValue(section, key))
            return *batched;
    if (m_snapshot)
        return m_snapshot->value(section, key, fallback);
    return m_file.readValue(section, key, fallback);
}

void IniSettings::writeValue(const QString &section, const QString &key, const QString &value) {
    if (m_batchDepth > 0) {
        m_batch.append({section, key, value});
        return;
    }
    if (!m_snapshot) {
        m_file.writeValue(section, key, value);
        return;
    }
    const QByteArray storedText = value.toUtf8();
    if (m_snapshot->holds(section, key, storedText)) {
        m_file.ensureWritable();
        return;
    }
    m_file.writeValue(section, key, value);
    m_snapshot->setKey(section, key, storedText);
}

QString IniSettings::ReadString(const QString &section, const QString &key,
                                const QString &def) const {
    // The default is encoded so that a stored value and a missing one can share the decoding
    // below.
    const QString encodedDefault = QString::fromLatin1(m_cipher.EncodeString(def.toUtf8()));
    const QString stored = readValue(section, key, encodedDefault);
    // Bytes that are not UTF-8 (a damaged value) come back with replacement characters.
    return utf8Text(m_cipher.DecodeString(stored.toUtf8()));
}

qint32 IniSettings::ReadInteger(const QString &section, const QString &key, qint32 def) const {
    qint32 value = 0;
    // A missing key reads as empty text, which parseInteger() refuses, so it ends in def just as
    // malformed text does.
    return parseInteger(readValue(section, key, QString()), value) ? value : def;
}

bool IniSettings::ReadBool(const QString &section, const QString &key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniSettings::WriteString(const QString &section, const QString &key, const QString &value) {
    writeValue(section, key, QString::fromLatin1(m_cipher.EncodeString(value.toUtf8())));
}

void IniSettings::WriteInteger(const QString &section, const QString &key, qint32 value) {
    writeValue(section, key, QString::number(value));
}

void IniSettings::WriteBool(const QString &section, const QString &key, bool value) {
    writeValue(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniSettings::parseInteger(const QString &text, qint32 &value) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;

    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }

    bool hex = false;
    if (i < n && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        hex = true;
        i += 1;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }

    // Refuses empty text, a lone sign and a prefix without digits, such as "$" or "0x".
    if (i >= n)
        return false;

    quint64 magnitude = 0;
    // Negative decimals reach one further: "-2147483648" is read, "2147483648" is refused.
    const quint64 limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    for (; i < n; ++i) {
        const char16_t ch = text[i].unicode();
        int digit = -1;
        if (ch >= u'0' && ch <= u'9')
            digit = ch - u'0';
        else if (hex && ch >= u'a' && ch <= u'f')
            digit = ch - u'a' + 10;
        else if (hex && ch >= u'A' && ch <= u'F')
            digit = ch - u'A' + 10;
        if (digit < 0)
            return false;
        // The check after each digit keeps magnitude within 32 bits before the next step, so the
        // 64-bit product cannot overflow however long the text is.
        magnitude = magnitude * (hex ? 16 : 10) + quint64(digit);
        if (magnitude > limit)
            return false;
    }

    // Hexadecimal digits are the 32-bit pattern (eight digits may give a negative number); the
    // sign then applies to that number, wrapping like 32-bit arithmetic.
    quint32 bits = quint32(magnitude);
    // "$FFFFFFFF" gives -1 and "-$FFFFFFFF" gives 1. Negating the unsigned bits wraps, where
    // negating the lowest qint32 would be undefined.
    if (negative)
        bits = 0u - bits;
    value = qint32(bits);
    return true;
}
