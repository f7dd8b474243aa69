#include "TestSuites.h"

#include <QApplication>

int runMainFormTests(int argc, char *argv[]);
int runDispatchTests(int argc, char *argv[]);
int runTrayTests(int argc, char *argv[]);
int runMainWindowLayoutTests(int argc, char *argv[]);

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    return runTestSuites(argc, argv,
                         {{"TestMainForm", runMainFormTests},
                          {"TestDispatch", runDispatchTests},
                          {"TestTray", runTrayTests},
                          {"TestMainWindowLayout", runMainWindowLayoutTests}});
}
