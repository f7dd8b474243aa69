#!/usr/bin/env bash
# Installs what is missing, builds the program with its tests into ./build-test (warnings are
# errors there, and everything is built with AddressSanitizer and UndefinedBehaviorSanitizer),
# and runs the whole test suite through CTest. Extra arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
    -DVANTIRO_WERROR=ON -DVANTIRO_SANITIZE=ON "${launcher[@]}" >/dev/null
jobs=$(nproc)
cmake --build build-test -j"$jobs"
cd build-test
# The end-to-end runs each hold an X server and a service: at most eight at a time.
ctest --output-on-failure -j"$((jobs < 8 ? jobs : 8))" --timeout 600 "$@"
