/*
 * Runs the update checker's test suites in one process: each table entry pairs a suite name with
 * its function, and runTestSuites receives the table with the command line and supplies the exit
 * code.
 */
#include "TestSuites.h"
#include "UpdateTests.h"

#include <QApplication>

int main(int argc, char **argv) {
    // Created before the suites run, because widgets cannot be built without it.
    QApplication app(argc, argv);
    return runTestSuites(argc, argv,
                         {{"TestUpdateInfoFile", runUpdateInfoFileTests},
                          {"TestUpdateVersion", runUpdateVersionTests},
                          {"TestMinisignVerifier", runMinisignVerifierTests},
                          {"TestUpdateBoxes", runUpdateBoxTests},
                          {"TestUpdateWizard", runUpdateWizardTests},
                          {"TestHandOver", runHandOverTests},
                          {"TestAutoUpgrader", runAutoUpgraderTests},
                          {"TestNetworkOnlineProbe", runNetworkOnlineProbeTests}});
}
