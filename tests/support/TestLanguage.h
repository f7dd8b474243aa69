#pragma once

#include <QString>
#include <QtGlobal>

// The language a test class runs in: "en", or the one its CTest entry names
// (vantiro_add_language_test), whose translations the class must find and install.
inline QString expectedTestLanguage() {
    const QString language = qEnvironmentVariable("VANTIRO_TEST_LANGUAGE");
    return language.isEmpty() ? QStringLiteral("en") : language;
}
