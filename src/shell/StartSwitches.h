#pragma once

#include <QString>
#include <QStringList>

// The program's command line. "/autorun" and "/minimized" (any letter case; also spelled
// "--autorun" and "--minimized") start the program hidden in the tray. "/afterupgrade" with a
// digit is the restart argument after an update and is ignored, as is every unknown argument.
// "--help" and "--version" ask the caller to print usageText() or versionText() and exit with 0.
class StartSwitches {
public:
    enum class Action { Run, ShowHelp, ShowVersion };

    // arguments as QCoreApplication::arguments(): the first is the program itself.
    explicit StartSwitches(const QStringList &arguments);

    Action action() const { return m_action; }
    bool startHidden() const { return m_startHidden; }

    static QString usageText();
    // "Vantiro Viewer 0.1.1.301"
    static QString versionText();

private:
    Action m_action = Action::Run;
    bool m_startHidden = false;
};
