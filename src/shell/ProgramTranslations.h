#pragma once

#include <QString>
#include <QStringList>
#include <QTranslator>

// The program's texts in the user's language. The program's own translations are built into it
// (":/translations/vantiro_<language>.qm"); Qt's own (qtbase_<language>.qm, from Qt's
// translations folder) come with them, so that standard buttons and dialogs speak the same
// language. English is the program's own language and needs neither.
//
// The language is the first of the user's languages, in the order QLocale::uiLanguages gives
// them (LANGUAGE, then LC_ALL, LC_MESSAGES, LANG), that the program is translated into; English
// or "C" ends the search, a language without a translation is passed over.
class ProgramTranslations {
public:
    ProgramTranslations() = default;
    // Takes the translations out of the application again.
    ~ProgramTranslations();
    ProgramTranslations(const ProgramTranslations &) = delete;
    ProgramTranslations &operator=(const ProgramTranslations &) = delete;

    // Installs the translations for the first of languages the program speaks, and returns its
    // name ("de", "fr"), or "en" when the program stays English. Called once, before the first
    // window is made.
    QString install(const QStringList &languages);

    // The languages the program is translated into, besides English.
    static QStringList shippedLanguages();

private:
    QTranslator m_program;
    QTranslator m_qt;
    bool m_installed = false;
};
