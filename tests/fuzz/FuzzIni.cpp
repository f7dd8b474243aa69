// The settings file. The input is the file's content. Every key the file holds (read by the
// file's documented rules, stated here on their own) reads as those rules say, through the
// file service and through a snapshot of it. Then values, keys and sections taken from the
// file are written, each reading back exactly as written while every other key keeps its
// value; and the typed settings (cipher strings, integers, booleans) read back what they
// wrote; integers read by the integer rules, also stated here on their own (ruledInteger).
// Names and values are UTF-8 text, a leading U+FEFF included.

#include "FuzzCheck.h"
#include "FuzzEnvironment.h"
#include "settings/IniFile.h"
#include "settings/IniFileError.h"
#include "settings/IniSettings.h"
#include "settings/IniSnapshot.h"
#include "settings/StringCipher.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QStringDecoder>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace {

// These limits bound the work on one input. Reads go through at most eight names, writes change at
// most four existing ones, and new keys and new sections are added up to two of each.
constexpr int MaxNamesRead = 8;
constexpr int MaxNamesWritten = 4;
constexpr int MaxNewNames = 2;
// Serves as the fallback of reads and as the answer of DocumentedFile::value for a name it does
// not hold, which tells a missing key from one whose value is empty.
const QString sentinel = QStringLiteral("\x01not in the file");

using Name = std::pair<QString, QString>; // section, key

// UTF-8 text as it stands; invalid bytes become U+FFFD.
QString utf8Text(QByteArrayView bytes) {
    // Without ConvertInitialBom the decoder would drop a leading U+FEFF, and the text would differ
    // from the bytes. Stateless makes a sequence cut off at the end an error now instead of state
    // kept for a later call.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                       QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Takes off spaces and tabs alone, where QByteArray::trimmed() would also remove carriage returns
// and other white space. For nothing but blanks, begin reaches end and the result is empty.
QByteArray trimmedOfBlanks(QByteArray bytes) {
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && isBlank(bytes.at(begin)))
        ++begin;
    while (end > begin && isBlank(bytes.at(end - 1)))
        --end;
    return bytes.mid(begin, end - begin);
}

// The value of a key line's text after "=": without surrounding blanks and one pair of
// enclosing quotes, at most 2047 characters (never half a surrogate pair).
QString documentedValue(const QByteArray &stored) {
    QByteArray bytes = trimmedOfBlanks(stored);
    // The size test keeps a lone quote character as a value. Blanks were trimmed before this step
    // and are not trimmed again, so those inside the quotes stay: " a " in quotes keeps both its
    // spaces.
    if (bytes.size() >= 2 && (bytes.front() == '"' || bytes.front() == '\'') &&
        bytes.back() == bytes.front())
        bytes = bytes.mid(1, bytes.size() - 2);
    QString value = utf8Text(bytes);
    // The length counts UTF-16 units after decoding, not bytes. If the last unit that would be
    // kept is a high surrogate, its low half would be cut off, so the cut falls one unit earlier.
    if (value.size() > IniFile::MaxValueLength)
        value.truncate(value.at(IniFile::MaxValueLength - 1).isHighSurrogate()
                           ? IniFile::MaxValueLength - 1
                           : IniFile::MaxValueLength);
    return value;
}

// The keys of a settings file by its rules, and what writes make of them.
class DocumentedFile {
public:
    // Goes through the lines once, carrying the current section along. Keys before the first
    // section header are dropped, and of keys given twice the first one counts, because add()
    // ignores a name it already has.
    explicit DocumentedFile(const QByteArray &data) {
        QList<QByteArray> lines = data.split('\n');
        // Splitting "a\n" gives "a" and an empty piece, and splitting empty data gives one empty
        // piece, so there is an element to remove in both cases.
        if (data.isEmpty() || data.endsWith('\n'))
            lines.removeLast(); // nothing follows the last line break
        bool inSection = false;
        QString section;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QByteArray line = lines.at(i);
            // The carriage return has to go before the blanks are trimmed: in "k=v \r" it hides
            // the space before it. One is taken off; a further one stays part of the text.
            if (line.endsWith('\r'))
                line.chop(1);
            // Must come before the tests of the first character, or a header on the first line
            // would not be seen as starting with "[". On later lines the same bytes are ordinary
            // text.
            if (i == 0 && line.startsWith("\xEF\xBB\xBF"))
                line.remove(0, 3);
            line = trimmedOfBlanks(line);
            if (line.isEmpty() || line.front() == ';')
                continue;
            if (line.front() == '[') {
                // The last "]" ends the name, so "[a]b] x" opens the section "a]b" and the rest is
                // ignored. A header without "]" is skipped and the section before it stays in
                // force.
                const qsizetype close = line.lastIndexOf(']');
                if (close > 0) {
                    section = utf8Text(trimmedOfBlanks(line.mid(1, close - 1)));
                    inSection = true;
                }
                continue;
            }
            // The first "=" divides the line: "a=b=c" is the key "a" with the value "b=c". An
            // empty key, as in "=x", is taken too.
            const qsizetype equals = line.indexOf('=');
            if (equals >= 0 && inSection)
                add(section, utf8Text(trimmedOfBlanks(line.left(equals))),
                    documentedValue(line.mid(equals + 1)));
        }
    }

    const QList<Name> &names() const { return m_names; }
    QString value(const Name &name) const { return m_values.value(folded(name), sentinel); }
    // Replaces the value of a name already held, whose place and spelling in the list stay as they
    // were; a new name goes to the end.
    void set(const Name &name, const QString &value) {
        if (!m_values.contains(folded(name)))
            m_names << name;
        m_values.insert(folded(name), value);
    }

private:
    // Makes names that differ in case alone the same entry. Lookups and insertions in m_values
    // have to go through this, or a key would be missed or held twice.
    static Name folded(const Name &name) {
        return {name.first.toCaseFolded(), name.second.toCaseFolded()};
    }
    void add(const QString &section, const QString &key, const QString &value) {
        if (!m_values.contains(folded({section, key})))
            set({section, key}, value);
    }

    // One spelling for each folded name, in order of first appearance. The limits on names checked
    // or written count from the front of this list.
    QList<Name> m_names;
    QHash<Name, QString> m_values;
};

// The integer rules: blanks, at most one sign, then decimal digits, or hexadecimal ones after
// "$", "x", "X", "0x" or "0X"; the whole text. A decimal number must lie in the 32-bit signed
// range; a hexadecimal one needs at most eight digits (leading zeros aside) and is the 32-bit
// pattern, which the sign then negates modulo 2^32.
std::optional<qint32> ruledInteger(const QString &text) {
    // \z, unlike $, does not let a final line feed through, and trailing blanks do not match
    // either. The digit group admits letters even without a prefix; "1F" therefore matches here
    // and is refused further down.
    static const QRegularExpression form(
        QStringLiteral("\\A[ \\t]*([+-]?)(\\$|0[xX]|[xX])?([0-9A-Fa-f]+)\\z"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const bool negative = match.captured(1) == QStringLiteral("-");
    const bool hex = match.capturedLength(2) > 0;
    QString digits = match.captured(3);
    static const QRegularExpression letters(QStringLiteral("[A-Fa-f]"));
    if (!hex && digits.contains(letters))
        return std::nullopt;
    // Zeros must go before the lengths are compared, since those count significant digits. One
    // digit is kept, so "000" becomes "0".
    while (digits.size() > 1 && digits.front() == u'0')
        digits.remove(0, 1);
    if (hex) {
        if (digits.size() > 8)
            return std::nullopt;
        const quint32 pattern = digits.toUInt(nullptr, 16);
        // Unsigned subtraction wraps: "-$1" gives the pattern FFFFFFFF, which is -1, and
        // "-$FFFFFFFF" gives 1.
        return qint32(negative ? 0u - pattern : pattern);
    }
    // Compared as text, so that no conversion of the code under test decides the range.
    const QString limit = negative ? QStringLiteral("2147483648") : QStringLiteral("2147483647");
    // For digit strings of equal length, text order is number order. "2147483648" is refused
    // without a minus sign and taken with one.
    if (digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit))
        return std::nullopt;
    // Needs 64 bits, because the magnitude 2147483648 fits 32 signed bits only after it is
    // negated.
    const qint64 magnitude = digits.toLongLong();
    return qint32(negative ? -magnitude : magnitude);
}

void checkIntegerRule(const QString &text) {
    const std::optional<qint32> ruled = ruledInteger(text);
    qint32 parsed = 0;
    const bool taken = IniSettings::parseInteger(text, parsed);
    // Both sides must agree on whether the text is an integer. The values are compared when it was
    // taken; what parseInteger leaves in parsed after a refusal is not checked.
    fuzzRequire(taken == ruled.has_value() && (!taken || parsed == *ruled),
                "an integer text converts by the integer rules", [&] {
                    return fuzzShow(text) + QStringLiteral(" gave ") +
                           (taken ? QString::number(parsed) : QStringLiteral("nothing")) +
                           QStringLiteral(" instead of ") +
                           (ruled ? QString::number(*ruled) : QStringLiteral("nothing"));
                });
}

bool hasOuterBlank(const QString &text) {
    return !text.isEmpty() && (text.front() == u' ' || text.front() == u'\t' ||
                               text.back() == u' ' || text.back() == u'\t');
}

// Texts a line of the file can hold so that they read back as they are.
bool isStorableValue(const QString &value) {
    // Reading would strip such a pair of quotes, so the value would not come back as written.
    const bool quoted = value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
                        value.back() == value.front();
    return !value.contains(u'\n') && !value.endsWith(u'\r') && !hasOuterBlank(value) && !quoted &&
           value.size() <= IniFile::MaxValueLength;
}

// A "]" needs no test here, because the last one on the line closes the name.
bool isStorableSection(const QString &section) {
    return !section.contains(u'\n') && !hasOuterBlank(section);
}

// A "=" would end the key early, and a leading "[" or ";" would turn its line into a header or a
// comment.
bool isStorableKey(const QString &key) {
    return !key.contains(u'\n') && !key.contains(u'=') && !hasOuterBlank(key) &&
           !key.startsWith(u'[') && !key.startsWith(u';');
}

QString shownName(const Name &name) {
    return QStringLiteral("[") + fuzzShow(name.first) + QStringLiteral("] ") +
           fuzzShow(name.second);
}

// Holds the file service, the typed settings and the expected contents for one file. A write
// through either of the first two must be followed by the matching set() on m_documented, since
// later checks compare against it.
class Run {
public:
    Run(const QString &path, const QByteArray &content)
        : m_file(path)
        , m_documented(content) {
        m_settings.setIniFile(path);
    }

    void checkReads();
    void checkWrites();
    void checkTypedSettings(const QByteArray &input);

private:
    template <typename Detail>
    void requireText(bool holds, const char *property, Detail detail) const {
        // The detail is built on failure alone, so the file is not read again for checks that
        // hold.
        if (!holds)
            fuzzViolation(property, detail());
    }
    void write(const Name &name, const QString &value);
    void checkEveryKey(const char *property);
    QString fileText() const;

    IniFile m_file;
    IniSettings m_settings;
    DocumentedFile m_documented;
};

QString Run::fileText() const {
    QFile file(m_file.path());
    return file.open(QIODevice::ReadOnly) ? fuzzShow(file.readAll(), 2000)
                                          : QStringLiteral("(no file)");
}

void Run::checkEveryKey(const char *property) {
    // Taken afresh on each call, so that it includes the writes made before; nothing is written
    // between this and the reads it is compared with.
    const IniSnapshot snapshot = m_file.snapshot();
    int checked = 0;
    for (const Name &name : m_documented.names()) {
        // Stops after 8 + 4 + 2 * 2 = 16 names.
        if (++checked > MaxNamesRead + MaxNamesWritten + 2 * MaxNewNames)
            break;
        const QString expected = m_documented.value(name);
        const QString read = m_file.readValue(name.first, name.second, sentinel);
        requireText(read == expected, property, [&] {
            return shownName(name) + QStringLiteral(" read ") + fuzzShow(read) +
                   QStringLiteral(" instead of ") + fuzzShow(expected) + u'\n' + fileText();
        });
        fuzzRequire(snapshot.value(name.first, name.second, sentinel) == read,
                    "a snapshot reads what the file service reads",
                    [&] { return shownName(name); });
    }
}

void Run::checkReads() {
    checkEveryKey("every key reads as the file's rules say");
    for (const Name &name : m_documented.names().mid(0, MaxNamesRead)) {
        const Name missing{name.first, name.second + QStringLiteral("\x02missing")};
        // The file may happen to hold the made-up name as well, in which case there is nothing to
        // check.
        if (m_documented.value(missing) == sentinel) {
            requireText(m_file.readValue(missing.first, missing.second, sentinel) == sentinel,
                        "a missing key reads as the fallback", [&] { return shownName(missing); });
            fuzzRequire(m_file.snapshot().value(missing.first, missing.second, sentinel) ==
                            sentinel,
                        "a missing key reads as the fallback from a snapshot",
                        [&] { return shownName(missing); });
        }
        // Whatever the text, the typed reads take it.
        m_settings.ReadString(name.first, name.second, QString());
        const std::optional<qint32> ruled = ruledInteger(m_documented.value(name));
        // A text that breaks the integer rules must give the default, here 7.
        const qint32 read = m_settings.ReadInteger(name.first, name.second, 7);
        requireText(read == ruled.value_or(7), "an integer reads by the integer rules", [&] {
            return shownName(name) + u' ' + fuzzShow(m_documented.value(name)) +
                   QStringLiteral(" read ") + QString::number(read);
        });
    }
}

void Run::write(const Name &name, const QString &value) {
    try {
        m_file.writeValue(name.first, name.second, value);
    } catch (const IniFileError &error) {
        fuzzFailure("the settings file takes a write", QString::fromUtf8(error.what()));
    }
    m_documented.set(name, value);
    const QString read = m_file.readValue(name.first, name.second, sentinel);
    requireText(read == value, "a written value reads back", [&] {
        return shownName(name) + QStringLiteral(" wrote ") + fuzzShow(value) +
               QStringLiteral(" read ") + fuzzShow(read) + u'\n' + fileText();
    });
}

void Run::checkWrites() {
    // Names and texts are copied before the first write, because write() changes the values and
    // can extend the list they come from.
    const QList<Name> names = m_documented.names().mid(0, MaxNamesWritten);
    QStringList texts;
    for (const Name &name : names)
        texts << m_documented.value(name) << name.first << name.second;
    // Each key takes another key's value (or a name) when a line can hold it.
    for (qsizetype i = 0; i < names.size(); ++i) {
        // There are three texts to a name, its value first. With two names, i = 0 takes text 3,
        // the second name's value, and i = 1 takes 6 % 6 = 0, the first one's. A single name gets
        // its own value again.
        const QString candidate = texts.value((3 * i + 3) % texts.size());
        write(names.at(i), isStorableValue(candidate) ? candidate : QStringLiteral("v%1").arg(i));
    }
    // New keys and sections named after the texts.
    int newKeys = 0;
    int newSections = 0;
    const auto isNew = [this](const Name &name) { return m_documented.value(name) == sentinel; };
    for (const QString &text : texts) {
        if (names.isEmpty())
            break;
        const Name newKey{names.at(newKeys % names.size()).first, text};
        // isNew() asks the updated model, so a name written earlier in this loop, or one differing
        // in case, is not written again.
        if (newKeys < MaxNewNames && isStorableKey(text) && isNew(newKey)) {
            write(newKey, QStringLiteral("k%1").arg(newKeys));
            ++newKeys;
        }
        const Name inNewSection{text, QStringLiteral("s")};
        // The test looks for the key "s", so a section that exists already also serves if it lacks
        // that key.
        if (newSections < MaxNewNames && isStorableSection(text) && isNew(inNewSection)) {
            write(inNewSection, QStringLiteral("s%1").arg(newSections));
            ++newSections;
        }
    }
    checkEveryKey("writes leave every other key as it was");
}

void Run::checkTypedSettings(const QByteArray &input) {
    const StringCipher cipher = StringCipher::fromBuildSettings();
    const QList<Name> names = m_documented.names().mid(0, 2);
    // A file without keys gives no names, and these fixed ones are used instead.
    const Name stringName = names.value(0, {QStringLiteral("Account"), QStringLiteral("Username")});
    const Name numberName = names.value(1, {QStringLiteral("Layout"), QStringLiteral("mfl")});
    qint32 number = 0;
    // Builds the number from the first four bytes, highest first, with zeros for missing ones:
    // input 01 02 gives 0x01020000, or 16908288. Shifting is done unsigned to keep it defined for
    // large values.
    for (qsizetype i = 0; i < 4; ++i)
        number = qint32(quint32(number) << 8 | (i < input.size() ? quint8(input.at(i)) : 0u));
    try {
        for (const QString &text : {m_documented.value(stringName), utf8Text(input.left(64))}) {
            m_settings.WriteString(stringName.first, stringName.second, text);
            // WriteString stores the encoded text, so the model takes the cipher's output; the raw
            // reads in checkEveryKey would otherwise not match.
            m_documented.set(stringName, QString::fromLatin1(cipher.EncodeString(text.toUtf8())));
            const QString read =
                m_settings.ReadString(stringName.first, stringName.second, QString());
            requireText(read == text, "a string setting reads back", [&] {
                return shownName(stringName) + QStringLiteral(" wrote ") + fuzzShow(text) +
                       QStringLiteral(" read ") + fuzzShow(read);
            });
        }
        const auto shownNumber = [&] {
            return shownName(numberName) + u' ' + QString::number(number) + u'\n' + fileText();
        };
        m_settings.WriteInteger(numberName.first, numberName.second, number);
        m_documented.set(numberName, QString::number(number));
        // The fallback ~number differs from number in every bit, so a read that merely falls back
        // cannot pass. !flag does the same for the boolean below.
        requireText(m_settings.ReadInteger(numberName.first, numberName.second, ~number) == number,
                    "an integer setting reads back", shownNumber);
        const bool flag = number & 1;
        m_settings.WriteBool(numberName.first, numberName.second, flag);
        m_documented.set(numberName, flag ? QStringLiteral("1") : QStringLiteral("0"));
        requireText(m_settings.ReadBool(numberName.first, numberName.second, !flag) == flag,
                    "a boolean setting reads back", shownNumber);
    } catch (const IniFileError &error) {
        fuzzFailure("the settings file takes a write", QString::fromUtf8(error.what()));
    }
    checkEveryKey("typed writes leave every other key as it was");

    // Hexadecimal of the 32-bit pattern, without a sign: -1 is tried as "-1", "$ffffffff",
    // "0xffffffff" and " XFFFFFFFF".
    const QString hex = QString::number(quint32(number), 16);
    qint32 parsed = 0;
    for (const QString &text : {QString::number(number), QStringLiteral("$") + hex,
                                QStringLiteral("0x") + hex, QStringLiteral(" X") + hex.toUpper()})
        fuzzRequire(IniSettings::parseInteger(text, parsed) && parsed == number,
                    "an integer reads back in every form", [&] { return text; });
    // The input's first line as an integer text of its own.
    checkIntegerRule(utf8Text(input.left(input.indexOf('\n') < 0 ? 64 : input.indexOf('\n'))));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray content(reinterpret_cast<const char *>(data), qsizetype(size));
    static const QString path = fuzzScratchFolder() + QStringLiteral("/vantiro.ini");
    QFile file(path);
    // Truncating removes what the previous input left at this path, which is the same for all runs
    // of the process.
    fuzzRequire(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                    file.write(content) == content.size(),
                "the settings file can be made");
    // Closing flushes buffered bytes; the file has to be complete before Run reads it by its path.
    file.close();

    Run run(path, content);
    // Reads come first, while the file still holds the input as given. The later steps change the
    // file and the model together and build on each other's result.
    run.checkReads();
    run.checkWrites();
    run.checkTypedSettings(content);
    return 0;
}
