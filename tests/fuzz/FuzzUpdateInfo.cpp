// The update information file, the version rule, and the temporary file each listed address
// is fetched into. Properties: values hold no control characters; the version rule never
// calls a version newer than itself, nor both of two versions newer than the other, and
// follows its rule where every part is a number; the temporary file of every listed address
// with a name (as the update checker derives it) is a plain file directly inside the
// program's folder, and removing the temporary files leaves none behind; an address that
// passes for a web page (what method 2 hands to the browser) is an "http:" or "https:" URL
// with a host, which never starts with "-" and reads back as itself.

#include "FuzzCheck.h"
#include "FuzzEnvironment.h"
#include "core/WebAddress.h"
#include "update/UpdateFolder.h"
#include "update/UpdateInfoFile.h"
#include "update/UpdateVersion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

// The version the program compares offers with (AutoUpgrader::VersionNumber).
const QString currentVersion = QStringLiteral("0.1.05020101");

bool hasControlCharacter(const QString &text) {
    for (const QChar c : text)
        if (c.unicode() < 32)
            return true;
    return false;
}

// The order of two versions whose first four parts are all whole numbers, by the rule
// (-1, 0, 1); nothing when a part is not a whole number.
std::optional<int> numericOrder(const QString &a, const QString &b) {
    const auto parts = [](const QString &version) {
        QStringList list = version.split(u'.');
        while (list.size() < 4)
            list << QStringLiteral("0");
        return list.mid(0, 4);
    };
    const auto number = [](const QString &part) -> std::optional<QString> {
        if (part.isEmpty())
            return std::nullopt;
        for (const QChar c : part)
            if (c < u'0' || c > u'9')
                return std::nullopt;
        QString digits = part;
        while (digits.size() > 1 && digits.startsWith(u'0'))
            digits.remove(0, 1);
        return digits;
    };
    const QStringList x = parts(a);
    const QStringList y = parts(b);
    for (int i = 0; i < 4; ++i) {
        const std::optional<QString> m = number(x.at(i));
        const std::optional<QString> n = number(y.at(i));
        if (!m || !n)
            return std::nullopt;
        if (m->size() != n->size())
            return m->size() < n->size() ? -1 : 1;
        if (const int order = m->compare(*n); order != 0)
            return order < 0 ? -1 : 1;
    }
    return 0;
}

void checkVersionRule(const QString &offered) {
    fuzzRequire(!UpdateVersion::isNewer(offered, offered), "no version is newer than itself",
                [&] { return fuzzShow(offered); });
    const bool newer = UpdateVersion::isNewer(offered, currentVersion);
    fuzzRequire(!(newer && UpdateVersion::isNewer(currentVersion, offered)),
                "of two versions, at most one is newer", [&] { return fuzzShow(offered); });
    if (const std::optional<int> order = numericOrder(offered, currentVersion))
        fuzzRequire(newer == (*order > 0), "numbers compare as numbers",
                    [&] { return fuzzShow(offered); });
}

// As the update checker does for every listed address: its name, and "<name>.uTMP" in the
// program's folder (AutoUpgrader::startDownloads), written as it writes a downloaded file.
void checkTemporaryFile(const UpdateFolder &folder, const QString &address) {
    const QString name = UpdateFolder::fileNameOf(address);
    const QString tempFile = folder.tempFileFor(name);
    if (name.isEmpty())
        return; // the checker refuses such an address before fetching anything
    const auto shown = [&] {
        return fuzzShow(address) + QStringLiteral(" -> ") + fuzzShow(tempFile);
    };
    const QString plainName = name + QLatin1String(UpdateFolder::TempSuffix);
    const bool inFolder =
        fuzzRequire(tempFile == folder.path() + u'/' + plainName,
                    "the temporary file is the name plus .uTMP in the program's folder", shown) &&
        fuzzRequire(QFileInfo(tempFile).absolutePath() == folder.path() &&
                        QDir::cleanPath(tempFile) == tempFile,
                    "the temporary file lies directly in the program's folder", shown);
    if (!inFolder)
        return; // never write outside the folder

    QFile file(tempFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        fuzzRequire(QFile::encodeName(plainName).size() > 255,
                    "the temporary file can be written unless its name is too long", shown);
        return;
    }
    file.close();
    const QStringList present =
        QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    fuzzRequire(present == QStringList{plainName},
                "the written temporary file is the one file in the program's folder",
                [&] { return shown() + QStringLiteral(" found ") + present.join(u'|'); });
    folder.removeTempFiles();
    fuzzRequire(QDir(folder.path())
                    .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                "removing the temporary files leaves none behind", shown);
}

void checkWebAddress(const QString &address) {
    const std::optional<QString> page = WebAddress::parse(address);
    if (!page)
        return;
    const auto shown = [&] { return fuzzShow(address) + " -> " + fuzzShow(*page); };
    fuzzRequire(page->startsWith(QLatin1String("http://")) ||
                    page->startsWith(QLatin1String("https://")),
                "a web page handed to the browser is an http or https URL", shown);
    fuzzRequire(!QUrl(*page).host().isEmpty(), "a web page handed to the browser has a host",
                shown);
    fuzzRequire(WebAddress::parse(*page) == page, "a web page reads back as itself", shown);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const UpdateInfoFile info = UpdateInfoFile::parse(input);

    const QString version = info.version();
    fuzzRequire(!hasControlCharacter(version), "a plain value stops at a control character");
    checkVersionRule(version);
    fuzzRequire(!info.message().contains(u'}'), "the message stops at the first closing brace");
    fuzzRequire(info.method().isNull() == info.value(QStringLiteral("#method")).isEmpty(),
                "the method is the first character of #method");

    static const QString programFolder = [] {
        const QString path = fuzzScratchFolder() + QStringLiteral("/program");
        QDir().mkpath(path);
        return path;
    }();
    const UpdateFolder folder(programFolder + QStringLiteral("/vantiro-viewer"));
    fuzzRequire(folder.path() == programFolder, "the update folder is the program's folder");
    for (const QString &address : info.addresses()) {
        fuzzRequire(!address.isEmpty() && !hasControlCharacter(address),
                    "a listed address is a plain value", [&] { return fuzzShow(address); });
        checkTemporaryFile(folder, address);
        checkWebAddress(address);
    }
    return 0;
}
