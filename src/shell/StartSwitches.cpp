#include "shell/StartSwitches.h"

#include "BuildConfig.h"
#include "core/ProductName.h"

StartSwitches::StartSwitches(const QStringList &arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString argument = arguments.at(i).toLower();
        if (argument == QLatin1String("/autorun") || argument == QLatin1String("/minimized") ||
            argument == QLatin1String("--autorun") || argument == QLatin1String("--minimized")) {
            m_startHidden = true;
        } else if (argument == QLatin1String("--help")) {
            if (m_action == Action::Run)
                m_action = Action::ShowHelp;
        } else if (argument == QLatin1String("--version")) {
            if (m_action == Action::Run)
                m_action = Action::ShowVersion;
        }
        // Anything else, "/afterupgrade0" and "/afterupgrade1" among it, is ignored.
    }
}

QString StartSwitches::usageText() {
    return QStringLiteral("Usage: vantiro-viewer [options]\n"
                          "\n"
                          "A desktop client for the Vantiro web-statistics service.\n"
                          "\n"
                          "Options:\n"
                          "  --autorun, /autorun       start hidden in the notification area\n"
                          "  --minimized, /minimized   the same\n"
                          "  --help                    show this text and exit\n"
                          "  --version                 show the version and exit\n");
}

QString StartSwitches::versionText() {
    return QStringLiteral("%1 %2.%3.%4.%5")
        .arg(productName())
        .arg(BuildConfig::VersionMajor)
        .arg(BuildConfig::VersionMinor)
        .arg(BuildConfig::VersionRelease)
        .arg(BuildConfig::VersionBuild);
}
