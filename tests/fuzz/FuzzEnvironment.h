#pragma once

#include <QString>

// What a fuzz target sets up once per run, in LLVMFuzzerInitialize.

enum class FuzzApplication { Core, Widgets };

// The application object for the whole run: a QCoreApplication, or a QApplication on the
// offscreen platform. Made once; later calls do nothing.
void startFuzzApplication(FuzzApplication kind);

// A folder of the run's own for the files a target writes, removed when the run ends. It lies
// in /dev/shm where that can be written, so that the settings file's flushed writes cost no
// disk time.
QString fuzzScratchFolder();
