# VANTIRO_FUZZ: build the libFuzzer targets of tests/fuzz (clang only; scripts/fuzz.sh runs
# them). The whole build is then instrumented, the program's libraries included: AddressSanitizer
# and UndefinedBehaviorSanitizer report what any of the code does wrong (undefined behaviour
# stops the run like a crash), and the fuzzer's coverage counters reach into the libraries so
# that it can steer by them. Without it, tests/fuzz builds plain programs that replay the
# corpus as part of the test suite.
option(VANTIRO_FUZZ "Build the libFuzzer targets of tests/fuzz, everything under ASan and UBSan (clang)" OFF)

if(VANTIRO_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "VANTIRO_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
    endif()
    add_compile_options(-fsanitize=address,undefined -fsanitize=fuzzer-no-link
                        -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
