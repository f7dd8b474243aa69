#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The update subsystem's test classes, run one after another by main().
int runUpdateInfoFileTests(int argc, char **argv);
int runUpdateVersionTests(int argc, char **argv);
int runMinisignVerifierTests(int argc, char **argv);
int runUpdateBoxTests(int argc, char **argv);
int runUpdateWizardTests(int argc, char **argv);
int runHandOverTests(int argc, char **argv);
int runAutoUpgraderTests(int argc, char **argv);
int runNetworkOnlineProbeTests(int argc, char **argv);

inline QByteArray fileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}
