#include "ScopedVariable.h"
#include "TestClass.h"
#include "history/HistoryLocation.h"
#include "settings/SettingsLocation.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {
QString textOf(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Where the settings file and its history go, as the program finds them, with the folders
// written the way a reader's documents name them: the folder install's two files by their
// names alone (beside the program), the packaged program's under configHome and dataHome.
QSet<QString> writtenFiles(const QString &configHome, const QString &dataHome) {
    QTemporaryDir programFolder;
    QTemporaryDir home;
    const ScopedVariable homeVariable("HOME", home.path());
    const ScopedVariable config("XDG_CONFIG_HOME", configHome.startsWith(QLatin1Char('$'))
                                                       ? home.filePath(QStringLiteral("config"))
                                                       : QString());
    const ScopedVariable data("XDG_DATA_HOME", dataHome.startsWith(QLatin1Char('$'))
                                                   ? home.filePath(QStringLiteral("data"))
                                                   : QString());
    const QString folderSettings =
        SettingsLocation::resolve(programFolder.path(), SettingsLocation::Install::Folder);
    const QString packagedSettings =
        SettingsLocation::resolve(programFolder.path(), SettingsLocation::Install::Packaged);
    const QString folderHistory = HistoryLocation::forSettingsFile(folderSettings);
    const QString packagedHistory = HistoryLocation::forSettingsFile(packagedSettings);

    const QDir beside(programFolder.path());
    auto named = [&](QString path) {
        if (configHome.startsWith(QLatin1Char('$')))
            path.replace(home.filePath(QStringLiteral("config")), configHome);
        else
            path.replace(home.filePath(QStringLiteral(".config")), configHome);
        if (dataHome.startsWith(QLatin1Char('$')))
            path.replace(home.filePath(QStringLiteral("data")), dataHome);
        else
            path.replace(home.filePath(QStringLiteral(".local/share")), dataHome);
        return path;
    };
    return {beside.relativeFilePath(folderSettings), beside.relativeFilePath(folderHistory),
            named(packagedSettings), named(packagedHistory)};
}

bool namesWrittenFile(const QString &path) {
    return path.endsWith(QLatin1String(SettingsLocation::FileName)) ||
           path.endsWith(QLatin1String(HistoryLocation::FileName));
}

// The paths the manual page's FILES section names (".I path" lines).
QSet<QString> manualPageFiles(const QString &page) {
    const qsizetype start = page.indexOf(QLatin1String("\n.SH FILES\n"));
    const qsizetype end = page.indexOf(QLatin1String("\n.SH "), start + 1);
    const QString section = page.mid(start, end - start);
    QSet<QString> files;
    static const QRegularExpression entry(QStringLiteral("^\\.I (\\S+)$"),
                                          QRegularExpression::MultilineOption);
    for (const QRegularExpressionMatch &match : entry.globalMatch(section)) {
        const QString path = match.captured(1).replace(QLatin1String("\\-"), QLatin1String("-"));
        if (namesWrittenFile(path))
            files << path;
    }
    return files;
}

// The paths the README's list of the user's own files names, in backticks.
QSet<QString> readmeFiles(const QString &readme) {
    const qsizetype start = readme.indexOf(QLatin1String("Your own files stay"));
    const qsizetype end = readme.indexOf(QLatin1String("\n\n"), readme.indexOf(u'-', start));
    const QString list = readme.mid(start, end - start);
    QSet<QString> files;
    static const QRegularExpression quoted(QStringLiteral("`([^`]+)`"));
    for (const QRegularExpressionMatch &match : quoted.globalMatch(list))
        if (namesWrittenFile(match.captured(1)))
            files << match.captured(1);
    return files;
}

QString sorted(const QSet<QString> &set) {
    QStringList list(set.begin(), set.end());
    list.sort();
    return list.join(QStringLiteral(", "));
}
} // namespace

// The documents that tell users which files the program writes name exactly the files it
// writes: the manual page's FILES (under $XDG_CONFIG_HOME and $XDG_DATA_HOME) and the README's
// list for an uninstall (under ~/.config and ~/.local/share), each with the folder install's
// files beside the program.
class TestWrittenFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void documentsNameTheWrittenFiles_data();
    void documentsNameTheWrittenFiles();
};

void TestWrittenFiles::documentsNameTheWrittenFiles_data() {
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("configHome");
    QTest::addColumn<QString>("dataHome");
    QTest::newRow("manual page") << VANTIRO_MANUAL_PAGE << "$XDG_CONFIG_HOME"
                                 << "$XDG_DATA_HOME";
    QTest::newRow("README") << VANTIRO_README << "~/.config"
                            << "~/.local/share";
}

void TestWrittenFiles::documentsNameTheWrittenFiles() {
    QFETCH(QString, document);
    QFETCH(QString, configHome);
    QFETCH(QString, dataHome);
    const QString text = textOf(document);
    QVERIFY2(!text.isEmpty(), qPrintable(document));
    const QSet<QString> named =
        document.endsWith(QLatin1String(".1")) ? manualPageFiles(text) : readmeFiles(text);
    const QSet<QString> written = writtenFiles(configHome, dataHome);
    QVERIFY2(named == written, qPrintable(QStringLiteral("%1 names %2; the program writes %3")
                                              .arg(document, sorted(named), sorted(written))));
}

VANTIRO_TEST_CLASS(TestWrittenFiles)

#include "TestWrittenFiles.moc"
