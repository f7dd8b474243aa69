#!/bin/bash
# Checks run_unprivileged.sh with the source and build trees laid out as builds lay them out:
# the build tree inside the source tree, beside it, under another top-level folder, and below
# folders that other users cannot enter. Each layout gets trees of its own and a stand-in for a
# unit-test executable that reads a file of its source tree, as the tests read their data.
#
#   run_unprivileged_test.sh <run_unprivileged.sh>
#
# Needs what the rerun needs (root, runuser, the user nobody); skipped (status 77) otherwise.
# A second top-level folder for the trees is /var/tmp, beside /tmp.

set -euo pipefail

SKIP=77
RUN_AS=nobody
# Long enough for the rerun of a stand-in; the rerun that never ends shows up as a failure.
LIMIT=120

if (($# != 1)); then
    echo "usage: $0 <run_unprivileged.sh>" >&2
    exit 2
fi
script=$(realpath "$1")
if ((EUID != 0)) || ! command -v runuser >/dev/null || ! id "$RUN_AS" >/dev/null 2>&1; then
    echo "skipped: the rerun as $RUN_AS needs root, runuser and the user $RUN_AS"
    exit $SKIP
fi
namespaces=true
if ! unshare --mount --propagation private true 2>/dev/null; then
    namespaces=false
fi

scratch=()
cleanup() {
    local folder
    for folder in "${scratch[@]}"; do
        rm -rf --one-file-system "$folder"
    done
}
trap cleanup EXIT

# A fresh folder under $1 with mode $2, in $folder (not echoed: the list of scratch folders is
# kept by this shell, not by a subshell).
folder_under() {
    folder=$(mktemp -d "$1/vantiro-layout.XXXXXX")
    scratch+=("$folder")
    chmod "$2" "$folder"
}

# Makes the source tree $1 and the build tree $2 (either may hold the other) with a stand-in
# test executable in the build tree: it passes when it can read the source tree's data file,
# and with $3 = silent it ends with a failure before printing anything.
make_trees() {
    local source=$1 build=$2 kind=${3:-reads}
    (umask 022 && mkdir -p "$source/data" "$build/tests")
    echo "data" >"$source/data/file.txt"
    if [[ "$kind" == silent ]]; then
        printf '#!/bin/bash\nexit 3\n' >"$build/tests/stand_in"
    else
        printf '#!/bin/bash\ncat %q >/dev/null || exit 1\necho "Totals: 2 passed, 0 failed, 0 skipped, 0 blacklisted, 1ms"\n' \
            "$source/data/file.txt" >"$build/tests/stand_in"
    fi
    chmod 0755 "$build/tests/stand_in"
}

failures=()
# Runs the rerun on the trees; expects exit status $4 and a line of output holding $5.
check_layout() {
    local name=$1 source=$2 build=$3 expected_status=$4 expected_line=$5 output status=0
    output=$(timeout "$LIMIT" bash "$script" "$source" "$build" LANG=C.UTF-8 -- \
        "$build/tests/stand_in" 2>&1) || status=$?
    if ((status == 124)); then
        failures+=("$name: still running after $LIMIT seconds")
    elif ((status != expected_status)); then
        failures+=("$name: status $status instead of $expected_status")
    elif ! grep -qF -- "$expected_line" <<<"$output"; then
        failures+=("$name: no line \"$expected_line\"")
    else
        echo "PASS $name"
        return
    fi
    echo "FAIL $name (status $status):"
    local lines
    mapfile -t lines <<<"$output"
    printf '    | %s\n' "${lines[@]}"
}

all_passed="all 1 unit-test executables passed as $RUN_AS"

folder_under /tmp 0755
open=$folder
make_trees "$open/inside" "$open/inside/build"
check_layout "build tree inside the source tree" "$open/inside" "$open/inside/build" 0 "$all_passed"

make_trees "$open/beside/source" "$open/beside/build"
check_layout "build tree beside the source tree" "$open/beside/source" "$open/beside/build" 0 \
    "$all_passed"

folder_under /var/tmp 0755
other=$folder
make_trees "$open/apart" "$other/build"
check_layout "build tree under another top-level folder" "$open/apart" "$other/build" 0 \
    "$all_passed"

make_trees "$open/silent" "$open/silent/build" silent
check_layout "a test that ends without a word" "$open/silent" "$open/silent/build" 1 \
    "FAIL as $RUN_AS: stand_in"

if $namespaces; then
    folder_under /tmp 0700
    closed=$folder
    make_trees "$closed/one/source" "$closed/two/build"
    check_layout "one closed folder above both trees" "$closed/one/source" "$closed/two/build" 0 \
        "$all_passed"

    folder_under /tmp 0700
    closed_source=$folder
    folder_under /var/tmp 0700
    closed_build=$folder
    make_trees "$closed_source/source" "$closed_build/build"
    check_layout "closed folders in two top-level folders" "$closed_source/source" \
        "$closed_build/build" 0 "$all_passed"
else
    echo "SKIP the layouts below closed folders: no private mount namespace can be made here"
fi

if ((${#failures[@]} > 0)); then
    printf 'FAIL: %s\n' "${failures[@]}"
    exit 1
fi
echo "every layout passed"
