#pragma once

#include <QTest>

// Ends the file of the Qt Test class `Class`: defines `int run<Class>(int argc, char **argv)`,
// through which the generated main() of its executable (cmake/TestMain.cpp.in) runs it.
#define VANTIRO_TEST_CLASS(Class)                                                                  \
    int run##Class(int argc, char **argv) {                                                        \
        Class test;                                                                                \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
