/*
 * Runs the communicator form and transport suites under one QCoreApplication, through a table of
 * names and functions.
 */
#include "TestCommunicatorForm.h"
#include "TestNetworkHttpTransport.h"
#include "TestSuites.h"

#include <QCoreApplication>
#include <QTest>

namespace {
// Builds the suite when called, thus after main's application object exists.
template <typename Test> int run(int argc, char **argv) {
    Test test;
    return QTest::qExec(&test, argc, argv);
}
} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    return runTestSuites(argc, argv,
                         {{"TestCommunicatorForm", run<TestCommunicatorForm>},
                          {"TestNetworkHttpTransport", run<TestNetworkHttpTransport>}});
}
