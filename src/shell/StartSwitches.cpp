/*
 * Turns the command line into a handful of flags and one action, and gives the answers that need
 * no GUI. The constructor reads the whole list once and the other methods work from what it
 * stored. main() can build the list with argumentsOf() before an application object exists, then
 * ask answerBeforeGui(), whose value, when there is one, is an exit code. The texts are built
 * separately from the printing, so each can be had without output.
 */
#include "shell/StartSwitches.h"

#include "core/ProductName.h"
#include "core/ProgramVersion.h"

#include <cstdio>

// Switches are matched on a lower-case copy, so "/AutoRun" works like "/autorun". The tests on
// arguments.at(i) use the original spelling instead: "-H" is not help, and "-Platform" does not
// count as forcing a platform.
StartSwitches::StartSwitches(const QStringList &arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString argument = arguments.at(i).toLower();
        if (argument == QLatin1String("/autorun") || argument == QLatin1String("/minimized") ||
            argument == QLatin1String("--autorun") || argument == QLatin1String("--minimized")) {
            m_startHidden = true;
        } else if (argument == QLatin1String("--show")) {
            m_showWindow = true;
        } else if (argument == QLatin1String("--help") || arguments.at(i) == QLatin1String("-h")) {
            // An action is taken only while none is chosen, so "--version --help" shows the
            // version.
            if (m_action == Action::Run)
                m_action = Action::ShowHelp;
        } else if (argument == QLatin1String("--version")) {
            if (m_action == Action::Run)
                m_action = Action::ShowVersion;
        } else if (argument == QLatin1String("--status")) {
            if (m_action == Action::Run)
                m_action = Action::ShowStatus;
        } else if (argument == QLatin1String("--json")) {
            m_statusAsJson = true;
        } else if (arguments.at(i) == QLatin1String("-platform") ||
                   arguments.at(i) == QLatin1String("--platform")) {
            m_platformForced = true;
        }
        // Anything else, "/afterupgrade0" and "/afterupgrade1" among it, is ignored.
    }
}

QStringList StartSwitches::argumentsOf(int argc, char **argv) {
    QStringList arguments;
    // The program's own name stays at index 0, which the constructor relies on when it starts
    // reading at 1.
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

std::optional<int> StartSwitches::answerBeforeGui(const QProcessEnvironment &environment) const {
    switch (m_action) {
    case Action::ShowHelp:
        // usageText() ends with its own line break and fputs adds none; the version and no-display
        // texts come without one, so their formats supply it.
        std::fputs(qPrintable(usageText()), stdout);
        return 0;
    case Action::ShowVersion:
        std::printf("%s\n", qPrintable(versionText()));
        return 0;
    case Action::ShowStatus:
        // Leaves before the display test below, so a status request also works from a console
        // without a desktop.
        return std::nullopt;
    case Action::Run:
        break;
    }
    if (hasDisplay(environment))
        return std::nullopt;
    std::fprintf(stderr, "%s\n", qPrintable(noDisplayText()));
    return 1;
}

bool StartSwitches::hasDisplay(const QProcessEnvironment &environment) const {
    // A variable that is set but empty counts as missing: DISPLAY="" alone gives false unless the
    // command line forced a platform.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!environment.value(QLatin1String(name)).isEmpty())
            return true;
    return m_platformForced;
}

QString StartSwitches::usageText() {
    return QStringLiteral("Usage: vantiro-viewer [options]\n"
                          "\n"
                          "A desktop client for the Vantiro web-statistics service.\n"
                          "\n"
                          "Options:\n"
                          "  --autorun, /autorun       start hidden in the notification area\n"
                          "  --minimized, /minimized   the same\n"
                          "  --show                    show the window; a copy already running\n"
                          "                            shows its window, also from the tray\n"
                          "  --status                  print the running copy's state, report\n"
                          "                            time, totals and changes, and exit (with\n"
                          "                            status 1 when no copy runs)\n"
                          "  --json                    with --status: print them as JSON\n"
                          "  -h, --help                show this text and exit\n"
                          "  --version                 show the version and exit\n"
                          "\n"
                          "See vantiro-viewer(1) for the settings file and the environment.\n");
}

QString StartSwitches::versionText() {
    return productName() + u' ' + ProgramVersion::ofBuild().dotted();
}

QString StartSwitches::noDisplayText() {
    return QStringLiteral("vantiro-viewer: no display to show the window on: neither DISPLAY "
                          "nor WAYLAND_DISPLAY is set (start it in a desktop session, or see "
                          "--help)");
}
