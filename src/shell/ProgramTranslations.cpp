/*
 * Picks the first of the user's languages that has a built-in translation and installs its
 * translators in the application. install() compares the wanted languages with the list that
 * shippedLanguages() reads from the resource folder, loads the program's texts and then Qt's, and
 * sets m_installed. The destructor takes both out again when that flag is set, because the
 * application keeps pointers to the two member translators.
 */
#include "shell/ProgramTranslations.h"

#include "shell/ShellLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>

namespace {
const QString ResourceFolder = QStringLiteral(":/translations");
} // namespace

ProgramTranslations::~ProgramTranslations() {
    if (!m_installed)
        return;
    QCoreApplication::removeTranslator(&m_qt);
    QCoreApplication::removeTranslator(&m_program);
}

QStringList ProgramTranslations::shippedLanguages() {
    QStringList languages;
    const QStringList files = QDir(ResourceFolder).entryList({QStringLiteral("vantiro_*.qm")});
    // The prefix has 8 characters and the suffix 3, together 11: "vantiro_de.qm" has 13, so 2 are
    // taken from index 8, "de".
    for (const QString &file : files)
        languages << file.mid(8, file.size() - 11); // between "vantiro_" and ".qm"
    return languages;
}

QString ProgramTranslations::install(const QStringList &languages) {
    const QStringList shipped = shippedLanguages();
    for (const QString &name : languages) {
        const QLocale locale(name);
        if (locale.language() == QLocale::English || locale.language() == QLocale::C)
            break;
        // Drops the territory, so "de_AT" is looked up as "de".
        const QString language = QLocale::languageToCode(locale.language());
        if (!shipped.contains(language))
            continue;
        if (!m_program.load(QStringLiteral("vantiro_") + language, ResourceFolder)) {
            qCWarning(lcShell) << "The built-in translation" << language << "cannot be read";
            // Ends the search: the program stays English rather than trying the next language.
            break;
        }
        QCoreApplication::installTranslator(&m_program);
        // Without Qt's translations (a separate package) standard buttons stay English.
        const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        if (m_qt.load(QStringLiteral("qtbase_") + language, qtFolder))
            QCoreApplication::installTranslator(&m_qt);
        else
            qCInfo(lcShell) << "No Qt translation for" << language << "in" << qtFolder;
        m_installed = true;
        return language;
    }
    return QStringLiteral("en");
}
