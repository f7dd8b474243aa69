#!/usr/bin/env bash
# Start-up of the program against a bare Qt window with a tree view and a tray icon built in
# the same build folder: the time from process start until the window is mapped, under Xvfb
# with trayer as the tray host, in interleaved runs; medians. Also the CPU time each uses in
# one idle second after that, and its anonymous resident memory.
#
# bench/startup/startup.sh <build folder> [runs]    (runs: 7 unless given)
# The build folder needs the targets vantiro-viewer, bare_window and window_mapped.
set -euo pipefail

build=$(cd "$1" && pwd)
runs=${2:-7}
viewer=$build/src/app/vantiro-viewer
bare=$build/bench/bare_window
mapped=$build/bench/window_mapped
for f in "$viewer" "$bare" "$mapped"; do
    [[ -x "$f" ]] || { echo "missing $f" >&2; exit 2; }
done
if [[ -e "$build/src/app/vantiro.ini" ]]; then
    echo "$build/src/app/vantiro.ini exists: the program would not start as it does the first time" >&2
    exit 2
fi

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

: >"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
pids+=("$!")
for _ in $(seq 150); do grep -qx '[0-9][0-9]*' "$work/display" && break; sleep 0.1; done
display=":$(cat "$work/display")"
mkdir -p "$work/home"

# No session bus and nothing of the caller's session: each run gets a runtime folder of its own,
# so that no copy finds the lock of an earlier one.
run_env() {
    local runtime="$work/run-$RANDOM$RANDOM"
    mkdir -m 700 "$runtime"
    env -i PATH="$PATH" DISPLAY="$display" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
        XDG_RUNTIME_DIR="$runtime" DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" \
        LANG=C.UTF-8 LC_ALL=C.UTF-8 NO_AT_BRIDGE=1 QT_QPA_PLATFORM=xcb \
        VANTIRO_BASE_URL=http://127.0.0.1:9 "$@"
}

run_env trayer --edge top --align right --widthtype pixel --width 120 --height 32 \
    --SetDockType true --transparent false >"$work/trayer.log" 2>&1 &
pids+=("$!")
for _ in $(seq 150); do run_env "$bare" --tray-ready && break; sleep 0.1; done

measure() { # title program -> "ms cpu anon" appended to a file
    local out=$1 title=$2
    shift 2
    run_env "$mapped" "$title" "$@" 2>>"$work/errors.log" >>"$out"
}

# One run of each first, not counted, so that both start from a warm file cache.
measure "$work/warmup" "Vantiro Viewer" "$viewer"
measure "$work/warmup" "Bare Window" "$bare"
for i in $(seq "$runs"); do
    if ((i % 2)); then
        measure "$work/viewer" "Vantiro Viewer" "$viewer"
        measure "$work/bare" "Bare Window" "$bare"
    else
        measure "$work/bare" "Bare Window" "$bare"
        measure "$work/viewer" "Vantiro Viewer" "$viewer"
    fi
done

median() { # column file
    sort -n -k"$1" "$2" | awk -v c="$1" '{ v[NR] = $c } END { print v[int((NR + 1) / 2)] }'
}
v_ms=$(median 1 "$work/viewer")
b_ms=$(median 1 "$work/bare")
printf 'start-up to window mapped, medians of %d interleaved runs under Xvfb with trayer:\n' "$runs"
printf '  %-16s %8.1f ms  idle CPU %5.1f ms/s  anonymous memory %6d KiB\n' \
    "bare window" "$b_ms" "$(median 2 "$work/bare")" "$(median 3 "$work/bare")"
printf '  %-16s %8.1f ms  idle CPU %5.1f ms/s  anonymous memory %6d KiB\n' \
    "vantiro-viewer" "$v_ms" "$(median 2 "$work/viewer")" "$(median 3 "$work/viewer")"
awk -v v="$v_ms" -v b="$b_ms" 'BEGIN { printf "  ratio            %8.2f x\n", v / b }'
if [[ -s "$work/errors.log" ]]; then
    echo "errors:" >&2
    cat "$work/errors.log" >&2
fi
