/*
 * Runs the three session test suites in one process, sharing a single QApplication and a font
 * setup that comes before any window is made.
 */
#include "DesignedFont.h"
#include "TestSuites.h"

#include <QApplication>

int runMainFormTests(int argc, char *argv[]);
int runDispatchTests(int argc, char *argv[]);
int runTrayTests(int argc, char *argv[]);

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    useDesignedFont();
    return runTestSuites(argc, argv,
                         {{"TestMainForm", runMainFormTests},
                          {"TestDispatch", runDispatchTests},
                          {"TestTray", runTrayTests}});
}
