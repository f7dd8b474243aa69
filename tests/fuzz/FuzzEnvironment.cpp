#include "FuzzEnvironment.h"

#include "FuzzCheck.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

void startFuzzApplication(FuzzApplication kind) {
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Warnings of the program's logging categories would flood the fuzzer's output.
    qputenv("QT_LOGGING_RULES", "vantiro.*=false");
    static int argc = 1;
    static char name[] = "vantiro-fuzz";
    static char *argv[] = {name, nullptr};
    // Lives for the whole run: the targets' widgets are made and dropped under it.
    if (kind == FuzzApplication::Widgets)
        new QApplication(argc, argv);
    else
        new QCoreApplication(argc, argv);
}

QString fuzzScratchFolder() {
    static const QTemporaryDir folder = [] {
        const QFileInfo shm(QStringLiteral("/dev/shm"));
        const QString base = shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
        return QTemporaryDir(base + QStringLiteral("/vantiro-fuzz-XXXXXX"));
    }();
    fuzzRequire(folder.isValid(), "the scratch folder can be made");
    return folder.path();
}
