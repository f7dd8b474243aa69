// LLVMFuzzerInitialize for the targets that need no more than a QCoreApplication.

#include "FuzzEnvironment.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    startFuzzApplication(FuzzApplication::Core);
    return 0;
}
