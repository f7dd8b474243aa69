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

# The trees nobody has to reach: both, or the outer one when one holds the other. They may
# share no folder but "/" (the source in one top-level folder, the build tree in another).
if [[ "$build_tree/" == "$source_tree/"* ]]; then
    trees=("$source_tree")
elif [[ "$source_tree/" == "$build_tree/"* ]]; then
    trees=("$build_tree")
else
    trees=("$source_tree" "$build_tree")
fi

# The highest folder above the absolute path $1 that other users cannot enter, or nothing.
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

# Each tree's closed folder, each folder once. Two of them are never one inside the other: the
# outer one would be the highest closed folder of both trees.
closed_folders=()
for tree in "${trees[@]}"; do
    closed=$(closed_folder_above "$tree")
    for known in "${closed_folders[@]}"; do
        [[ "$known" != "$closed" ]] || closed=""
    done
    if [[ -n "$closed" ]]; then
        closed_folders+=("$closed")
    fi
done
if ((${#closed_folders[@]} > 0)) && [[ -z "${VANTIRO_UNPRIVILEGED_NAMESPACE:-}" ]]; then
    echo "${closed_folders[*]} closed to other users: opening the path to ${trees[*]} in a private mount namespace"
    if ! VANTIRO_UNPRIVILEGED_NAMESPACE=1 unshare --mount --propagation private true 2>/dev/null; then
        echo "skipped: ${closed_folders[*]} closed to $RUN_AS and no private mount namespace can be made here"
        exit $SKIP
    fi
    exec env VANTIRO_UNPRIVILEGED_NAMESPACE=1 unshare --mount --propagation private -- \
        "$0" "$source_tree" "$build_tree" "${environment[@]}" -- "${executables[@]}"
fi

# Under /tmp, whatever TMPDIR says: the paths of the tests' local sockets must stay short.
work=$(mktemp -d /tmp/vantiro-nobody.XXXXXX)
trees_mounts=() # where the trees are kept reachable, see below
cleanup() {
    # The trees' mounts go first, and are only ever removed as empty folders: nothing here may
    # delete through them into the trees themselves.
    local mount
    for mount in "${trees_mounts[@]}"; do
        umount --lazy "$mount" && rmdir "$mount"
    done
    rm -rf --one-file-system "$work"
}
trap cleanup EXIT
chmod 0711 "$work"

# Covers the closed folder $1 with an open one and puts each tree below it back at its own
# path inside: the trees are kept reachable elsewhere first.
open_closed_folder() {
    local closed=$1 tree kept=()
    for tree in "${trees[@]}"; do
        if [[ "$tree/" == "$closed/"* ]]; then
            kept+=("$(mktemp -d /tmp/vantiro-nobody-trees.XXXXXX)")
            trees_mounts+=("${kept[-1]}")
            mount --bind "$tree" "${kept[-1]}"
        fi
    done
    mount -t tmpfs -o mode=0755 tmpfs "$closed"
    local i=0
    for tree in "${trees[@]}"; do
        if [[ "$tree/" == "$closed/"* ]]; then
            (umask 022 && mkdir -p "$tree")
            mount --bind "${kept[i]}" "$tree"
            i=$((i + 1))
        fi
    done
}
for closed in "${closed_folders[@]}"; do
    open_closed_folder "$closed"
done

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
    # A test that ends before Qt Test's totals line (a crash at start, say) counts none.
    totals=$({ grep '^Totals:' "$log" || true; } | awk '{p += $2; f += $4; s += $6} END {print p+0, f+0, s+0}')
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
