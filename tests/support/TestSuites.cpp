#include "TestSuites.h"

#include <cstring>

int runTestSuites(int argc, char **argv, std::initializer_list<TestSuite> suites) {
    for (const TestSuite &suite : suites) {
        if (argc > 1 && std::strcmp(argv[1], suite.name) == 0) {
            argv[1] = argv[0];
            return suite.run(argc - 1, argv + 1);
        }
    }
    int failures = 0;
    for (const TestSuite &suite : suites)
        failures += suite.run(argc, argv);
    return failures == 0 ? 0 : 1;
}
