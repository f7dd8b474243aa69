#include "ReportTests.h"
#include "TestSuites.h"

#include <QApplication>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    return runTestSuites(argc, argv,
                         {{"TestXmlDocument", runXmlDocumentTests},
                          {"TestUrlDecode", runUrlDecodeTests},
                          {"TestReportTree", runReportTreeTests},
                          {"TestReportLoader", runReportLoaderTests},
                          {"TestUtf8Transcoder", runUtf8TranscoderTests},
                          {"TestLoadSettingsFile", runLoadSettingsFileTests},
                          {"TestRowTexts", runRowTextsTests}});
}
