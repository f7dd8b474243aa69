#include "UpdateTests.h"

#include <QApplication>
#include <cstring>

// Runs every test class; `test_update <Class> [test options]` runs only that one.
int main(int argc, char **argv) {
    QApplication app(argc, argv);
    struct Suite {
        const char *name;
        int (*run)(int, char **);
    };
    const Suite suites[] = {
        {"TestUpdateInfoFile", runUpdateInfoFileTests},
        {"TestUpdateVersion", runUpdateVersionTests},
        {"TestMinisignVerifier", runMinisignVerifierTests},
        {"TestUpdateBoxes", runUpdateBoxTests},
        {"TestUpdateWizard", runUpdateWizardTests},
        {"TestHandOver", runHandOverTests},
        {"TestAutoUpgrader", runAutoUpgraderTests},
    };
    for (const Suite &suite : suites) {
        if (argc > 1 && std::strcmp(argv[1], suite.name) == 0) {
            argv[1] = argv[0];
            return suite.run(argc - 1, argv + 1);
        }
    }
    int failures = 0;
    for (const Suite &suite : suites)
        failures += suite.run(argc, argv);
    return failures == 0 ? 0 : 1;
}
