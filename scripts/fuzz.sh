#!/usr/bin/env bash
# Fuzzes one target of tests/fuzz: configures ./build-fuzz with clang and VANTIRO_FUZZ=ON (the
# whole build under AddressSanitizer and UndefinedBehaviorSanitizer), builds the target and
# runs libFuzzer on it for SECONDS (default 60), with the target's dictionary where it has one.
#
#   scripts/fuzz.sh TARGET [SECONDS] [libFuzzer options...]
#
# The fuzzer works on a copy of the target's corpus in build-fuzz/corpus/TARGET, which keeps
# what it finds from run to run; tests/fuzz/corpus is never written. An input that breaks a
# property or crashes is saved in build-fuzz/crashes/TARGET/. Replay one with the plain test
# build (build-test/tests/fuzz/fuzz_TARGET FILE) and, once it passes there, add it to
# tests/fuzz/corpus/TARGET/ so that the test suite checks it from then on; an input that still
# fails, for a defect not fixed yet, goes to tests/fuzz/regressions-pending/TARGET/ and the
# property it breaks to tests/fuzz/regressions-pending/TARGET.txt.
set -euo pipefail
cd "$(dirname "$0")/.."

# Every target has its seed corpus, so the corpus folders name the targets.
mapfile -t targets < <(find tests/fuzz/corpus -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | sort)
target=${1:-}
seconds=${2:-60}
if [[ ! " ${targets[*]} " == *" $target "* ]] || [[ ! $seconds =~ ^[0-9]+$ ]]; then
    echo "usage: scripts/fuzz.sh TARGET [SECONDS] [libFuzzer options...]" >&2
    echo "targets: ${targets[*]}" >&2
    exit 2
fi
shift $(($# < 2 ? $# : 2))

scripts/install-deps.sh clang libclang-rt-14-dev ccache
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DVANTIRO_FUZZ=ON >/dev/null
cmake --build build-fuzz -j2 --target "fuzz_$target"

corpus=build-fuzz/corpus/$target
crashes=build-fuzz/crashes/$target
mkdir -p "$corpus" "$crashes"
cp -n tests/fuzz/corpus/"$target"/* "$corpus"/

options=(-max_total_time="$seconds" -print_final_stats=1 -timeout=30 -artifact_prefix="$crashes/")
case $target in
# The response target paints the tree, whose font and glyph caches grow with every new
# character; checking for leaks after every such input would scan the whole heap each time.
# Leaks are still looked for when the run ends.
response) options+=(-dict=tests/fuzz/xml.dict -detect_leaks=0) ;;
header) options+=(-dict=tests/fuzz/xml.dict) ;;
*) [ -f "tests/fuzz/$target.dict" ] && options+=(-dict="tests/fuzz/$target.dict") ;;
esac

# Known defects being fixed (tests/fuzz/regressions-pending/TARGET.txt) do not stop the run:
# each is reported once. Set VANTIRO_FUZZ_PENDING= (empty) to stop at them too.
pending=tests/fuzz/regressions-pending/$target.txt
if [ -f "$pending" ] && [ -z "${VANTIRO_FUZZ_PENDING+set}" ]; then
    VANTIRO_FUZZ_PENDING=$(cat "$pending")
    export VANTIRO_FUZZ_PENDING
    echo "fuzz: pending, reported once without stopping:" >&2
    sed 's/^/  /' "$pending" >&2
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/fuzz/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
exec "build-fuzz/tests/fuzz/fuzz_$target" "${options[@]}" "$@" "$corpus"
