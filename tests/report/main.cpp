/*
 * Starts the report tests: it makes the QApplication that widgets and fonts need, sets the font,
 * then hands the named suites to runTestSuites and returns its result.
 */
#include "DesignedFont.h"
#include "ReportTests.h"
#include "TestSuites.h"

#include <QApplication>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    useDesignedFont();
    return runTestSuites(argc, argv,
                         {{"TestXmlDocument", runXmlDocumentTests},
                          {"TestUrlDecode", runUrlDecodeTests},
                          {"TestReportTree", runReportTreeTests},
                          {"TestReportLoader", runReportLoaderTests}});
}
