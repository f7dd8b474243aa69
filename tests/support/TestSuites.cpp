/*
 * Hands one executable's command line to its test classes, to the one named first or to each in
 * turn, and folds their results into one exit code: 0, 1 for failures, 2 for an unknown class.
 */
#include "TestSuites.h"

#include <cstdio>
#include <cstring>

int runTestSuites(int argc, char **argv, std::initializer_list<TestSuite> suites) {
    if (argc > 1 && argv[1][0] != '-') {
        for (const TestSuite &suite : suites) {
            if (std::strcmp(argv[1], suite.name) == 0) {
                // The name's slot takes the executable's path, so the suite sees an ordinary argv:
                // {exe, Name, -v2} becomes {exe, -v2}.
                argv[1] = argv[0];
                return suite.run(argc - 1, argv + 1);
            }
        }
        std::fprintf(stderr, "%s: no test class \"%s\"; the classes are:", argv[0], argv[1]);
        for (const TestSuite &suite : suites)
            std::fprintf(stderr, " %s", suite.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    int failures = 0;
    for (const TestSuite &suite : suites)
        failures += suite.run(argc, argv) == 0 ? 0 : 1;
    return failures == 0 ? 0 : 1;
}
