#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <optional>

// The program's command line, read before any GUI object exists. "/autorun" and "/minimized"
// (any letter case; also spelled "--autorun" and "--minimized") start the program hidden in the
// tray. "--show" asks for the window: a copy already running shows it even from the tray, and
// a first copy starts shown whatever else the line says. "/afterupgrade" with a digit is the
// restart argument after an update and is ignored, as is every unknown argument. "--help" or "-h"
// and "--version" ask for usageText() or versionText() and an exit with 0. "--status" asks the
// running copy how it stands and prints that (as JSON with "--json") instead of running; the
// first of these three on the line wins.
class StartSwitches {
public:
    enum class Action { Run, ShowHelp, ShowVersion, ShowStatus };

    // arguments as QCoreApplication::arguments(): the first is the program itself.
    explicit StartSwitches(const QStringList &arguments);

    // The arguments of main() as text, before QCoreApplication can give them.
    static QStringList argumentsOf(int argc, char **argv);

    Action action() const { return m_action; }
    bool startHidden() const { return m_startHidden && !m_showWindow; }
    bool showWindow() const { return m_showWindow; }
    // "--json" with "--status": the status as the running copy's JSON object.
    bool statusAsJson() const { return m_statusAsJson; }

    // What the program does before it makes its first GUI object: prints the help or the
    // version on stdout and gives 0, or, when no display can be reached, prints
    // noDisplayText() on stderr and gives 1. Nothing when the program is to run, and for
    // "--status", which needs no display.
    std::optional<int> answerBeforeGui(const QProcessEnvironment &environment) const;

    // A display can be reached: DISPLAY or WAYLAND_DISPLAY is set, or a platform is forced
    // (QT_QPA_PLATFORM or "-platform").
    bool hasDisplay(const QProcessEnvironment &environment) const;

    static QString usageText();
    // "Vantiro Viewer 0.1.1.301"
    static QString versionText();
    // One line, without its line end.
    static QString noDisplayText();

private:
    Action m_action = Action::Run;
    bool m_startHidden = false;
    bool m_showWindow = false;
    bool m_statusAsJson = false;
    // Qt's own "-platform" switch chooses the window system, display or none.
    bool m_platformForced = false;
};
