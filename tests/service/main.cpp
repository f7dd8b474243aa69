#include "TestCommunicatorForm.h"
#include "TestNetworkHttpTransport.h"

#include <QCoreApplication>
#include <QTest>

// Runs every test class of the service client in one executable.
int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    int failed = 0;
    {
        TestCommunicatorForm test;
        failed += QTest::qExec(&test, argc, argv);
    }
    {
        TestNetworkHttpTransport test;
        failed += QTest::qExec(&test, argc, argv);
    }
    return failed;
}
