#pragma once

#include <initializer_list>

// One test class of an executable that holds several.
struct TestSuite {
    const char *name;
    int (*run)(int argc, char **argv);
};

// Runs every suite with the test options given, or with `<executable> <Class> [test options]`
// only the one named; a first argument that is not an option and names no class is refused.
// Returns 0 when all passed. The caller creates the application object first.
int runTestSuites(int argc, char **argv, std::initializer_list<TestSuite> suites);
