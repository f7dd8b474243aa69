// LLVMFuzzerInitialize for the targets that need no application object.

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    return 0;
}
