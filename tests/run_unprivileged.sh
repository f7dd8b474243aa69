#!/bin/bash
# Runs the unit-test executables again as the unprivileged user "nobody", so that every run of
# the suite as root also shows that it passes for a normal user. The tests that make a file or
# folder unwritable use mounts as root and permission bits as a normal user: both ways run.
#
#   run_unprivileged.sh <source tree> <build tree> [NAME=VALUE...] -- <executable>...
#
# The executables run one after the other with the environment given and nothing else of the
# caller's, and with a home, temporary and runtime folder of nobody's own. Skipped (status 77)
# when not run as root, or when runuser or the user nobody is missing.
#
# nobody must be able to read both trees. Where a folder above them is closed to other users
# (a clone under /root, say), the run goes into a private mount namespace in which that folder
# is covered by an open one that holds only the path to the trees; nothing changes outside.

set -euo pipefail

SKIP=77
RUN_AS=nobody

if (($# < 4)); then
    echo "usage: $0 <source tree> <build tree> [NAME=VALUE...] -- <executable>..." >&2
    exit 2
fi
if ((EUID != 0)); then
    echo "skipped: the rerun as $RUN_AS needs root, and this run is not root's"
    exit $SKIP
fi
if ! command -v runuser >/dev/null; then
    echo "skipped: runuser is missing (util-linux), so the tests cannot be run as $RUN_AS"
    exit $SKIP
fi
if ! id "$RUN_AS" >/dev/null 2>&1; then
    echo "skipped: this system has no user $RUN_AS to run the tests as"
    exit $SKIP
fi

source_tree=$(realpath "$1")
build_tree=$(realpath "$2")
shift 2
environment=()
while (($# > 0)) && [[ "$1" != "--" ]]; do
    environment+=("$1")
    shift
done
shift # the "--"
executables=("$@")

# The deepest folder that holds both trees.
common_folder() {
    local a=$1/ b=$2/
    while [[ "$b" != "$a"* ]]; do
        a=${a%/*/}/
    done
    echo "${a%/}"
}

# The highest folder above $1 that other users cannot enter, or nothing.
closed_folder_above() {
    local path=$1 closed=""
    while [[ "$path" != "/" ]]; do
        path=$(dirname "$path")
        if ! runuser -u "$RUN_AS" -- test -x "$path"; then
            closed=$path
        fi
    done
    echo "$closed"
}

trees=$(common_folder "$source_tree" "$build_tree")
closed=$(closed_folder_above "$trees")
if [[ -n "$closed" && -z "${VANTIRO_UNPRIVILEGED_NAMESPACE:-}" ]]; then
    echo "$closed is closed to other users: opening the path to $trees in a private mount namespace"
    if ! VANTIRO_UNPRIVILEGED_NAMESPACE=1 unshare --mount --propagation private true 2>/dev/null; then
        echo "skipped: $closed is closed to $RUN_AS and no private mount namespace can be made here"
        exit $SKIP
    fi
    exec env VANTIRO_UNPRIVILEGED_NAMESPACE=1 unshare --mount --propagation private -- \
        "$0" "$source_tree" "$build_tree" "${environment[@]}" -- "${executables[@]}"
fi

# Under /tmp, whatever TMPDIR says: the paths of the tests' local sockets must stay short.
work=$(mktemp -d /tmp/vantiro-nobody.XXXXXX)
trees_mount="" # where the trees are kept reachable, see below
cleanup() {
    # The trees' mount goes first, and is only ever removed as an empty folder: nothing here
    # may delete through it into the trees themselves.
    if [[ -n "$trees_mount" ]]; then
        umount --lazy "$trees_mount" && rmdir "$trees_mount"
    fi
    rm -rf --one-file-system "$work"
}
trap cleanup EXIT
chmod 0711 "$work"

if [[ -n "$closed" ]]; then
    # Keep the trees reachable, cover the closed folder with an open one, and put the trees
    # back at their own paths inside it.
    trees_mount=$(mktemp -d /tmp/vantiro-nobody-trees.XXXXXX)
    mount --bind "$trees" "$trees_mount"
    mount -t tmpfs -o mode=0755 tmpfs "$closed"
    (umask 022 && mkdir -p "$trees")
    mount --bind "$trees_mount" "$trees"
fi

group=$(id -gn "$RUN_AS")
install -d -o "$RUN_AS" -g "$group" -m 0700 "$work/home" "$work/tmp" "$work/runtime"
for executable in "${executables[@]}"; do
    if ! runuser -u "$RUN_AS" -- test -x "$executable"; then
        echo "FAIL: $RUN_AS cannot run $executable: a folder of the tree is closed to other users"
        exit 1
    fi
done

failed=()
for executable in "${executables[@]}"; do
    name=$(basename "$executable")
    log="$work/$name.log"
    status=0
    (cd "$work/tmp" && runuser -u "$RUN_AS" -- env -i PATH="$PATH" HOME="$work/home" \
        TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/runtime" "${environment[@]}" \
        "$executable") >"$log" 2>&1 || status=$?
    totals=$(grep '^Totals:' "$log" | awk '{p += $2; f += $4; s += $6} END {print p+0, f+0, s+0}')
    read -r passed failures skipped <<<"$totals"
    echo "$name as $RUN_AS: $passed passed, $failures failed, $skipped skipped (status $status)"
    grep '^SKIP' "$log" | sed 's/^/    /' || true
    if ((status != 0)); then
        failed+=("$name")
        sed 's/^/    | /' "$log"
    fi
done

if ((${#failed[@]} > 0)); then
    # Once more at the end, where a log cut short in the middle still shows it.
    for name in "${failed[@]}"; do
        echo "what failed in $name as $RUN_AS:"
        grep -A3 '^FAIL!' "$work/$name.log" | sed 's/^/    /' || true
    done
    echo "FAIL as $RUN_AS: ${failed[*]}"
    exit 1
fi
echo "all ${#executables[@]} unit-test executables passed as $RUN_AS"
