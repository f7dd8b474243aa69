#pragma once

#include "BuildConfig.h"
#include "core/ProductName.h"

#include <QCoreApplication>
#include <QString>

// The program's version, major.minor.release.build (0.1.1.301), set once for the build by the
// root CMakeLists.txt's project(). Every text that shows it is made here, so that the main
// window's caption, the About box, --version and the packages agree. The update check compares
// a number of its own (AutoUpgrader::VersionNumber), not this one.
struct ProgramVersion {
    int majorVersion = 0;
    int minorVersion = 0;
    int release = 0;
    int build = 0;

    static ProgramVersion ofBuild() {
        return {BuildConfig::VersionMajor, BuildConfig::VersionMinor, BuildConfig::VersionRelease,
                BuildConfig::VersionBuild};
    }

    // "0.1.1.301": the packages' version, which --version prints after the product name.
    QString dotted() const {
        return QStringLiteral("%1.%2.%3.%4")
            .arg(majorVersion)
            .arg(minorVersion)
            .arg(release)
            .arg(build);
    }
    // "Vantiro Viewer (0.1 Beta)": the main window's caption.
    QString caption() const {
        return QStringLiteral("%1 (%2.%3 Beta)")
            .arg(productName())
            .arg(majorVersion)
            .arg(minorVersion);
    }
    // "Version 0.1 (Build 1.301)": the About box's version line, in the user's language.
    QString aboutLine() const {
        return QCoreApplication::translate("ProgramVersion", "Version %1.%2 (Build %3.%4)")
            .arg(majorVersion)
            .arg(minorVersion)
            .arg(release)
            .arg(build);
    }
};
