#pragma once

#include "shell/ProgramTranslations.h"

#include <QFont>
#include <QObject>

// The base of the test classes that look at windows at the desktop's font sizes, in English and
// in the language of their CTest entries <executable>.<Class>.de and .fr
// (vantiro_add_language_test). Before the first test it installs the program's translations for
// the user's language and checks that they are the entry's; after each test it gives the
// application its font back. A test of a window at every size has a _data() function that calls
// addFontSizeRows() (Looks.h) and begins with useFontOfRow(). A class that derives from it
// declares no initTestCase() or cleanup() of its own.
class FontScalingTest : public QObject {
    Q_OBJECT

protected:
    // Makes the application's font the size of the test row's "points", and returns that size.
    static qreal useFontOfRow();

private Q_SLOTS:
    void initTestCase();
    void cleanup();

private:
    QFont m_originalFont;
    ProgramTranslations m_translations;
};
