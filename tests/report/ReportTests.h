/*
 * Gives main() one function to call per test class, and the tests two ways to read a whole file.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The report subsystem's test classes, run one after another by main().
int runXmlDocumentTests(int argc, char **argv);
int runUrlDecodeTests(int argc, char **argv);
int runReportTreeTests(int argc, char **argv);
int runReportLoaderTests(int argc, char **argv);
int runUtf8TranscoderTests(int argc, char **argv);
int runLoadSettingsFileTests(int argc, char **argv);
int runRowTextsTests(int argc, char **argv);

// Stops the program if the sample cannot be opened, so a missing file is never taken for an empty
// report. VANTIRO_TEST_DATA must be a string literal, as it is joined to the path at compile time.
inline QByteArray reportSample(const QString &name) {
    QFile file(QStringLiteral(VANTIRO_TEST_DATA "/report/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing test sample %s", qPrintable(name));
    return file.readAll();
}

// Returns empty bytes on failure, which a caller cannot tell from an empty file.
inline QByteArray fileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
