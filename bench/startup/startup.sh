#!/usr/bin/env bash
# Start-up of the program against a bare Qt window with a tree view and a tray icon built in
# the same build folder: the time from process start until the window is mapped, and until its
# first frame is drawn into it, under Xvfb with trayer as the tray host, in interleaved runs;
# medians. Also the CPU time each uses in one idle second after that, and its anonymous resident
# memory.
#
# bench/startup/startup.sh <build folder> [runs [more program executables...]]
#   runs: 7 unless given; further executables of the program (another build, say) are measured
#   in the same interleaved rounds.
# The build folder needs the targets vantiro-viewer, bare_window and window_mapped.
set -euo pipefail

build=$(cd "$1" && pwd)
runs=${2:-7}
viewers=("$build/src/app/vantiro-viewer" "${@:3}")
bare=$build/bench/bare_window
mapped=$build/bench/window_mapped
for f in "${viewers[@]}" "$bare" "$mapped"; do
    [[ -x "$f" ]] || { echo "missing $f" >&2; exit 2; }
done
for f in "${viewers[@]}"; do
    if [[ -e "$(dirname "$f")/vantiro.ini" ]]; then
        echo "$(dirname "$f")/vantiro.ini exists: the program would not start as the first time" >&2
        exit 2
    fi
done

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
    # The program saves its settings beside itself when it is ended: every run is a first start.
    rm -f "$(dirname "$1")/vantiro.ini"
}

# One run of each first, not counted, so that all start from a warm file cache. Then rounds in
# which the order turns each time.
measure "$work/warmup" "Bare Window" "$bare"
for v in "${!viewers[@]}"; do measure "$work/warmup" "Vantiro Viewer" "${viewers[$v]}"; done
for i in $(seq "$runs"); do
    if ((i % 2)); then
        measure "$work/bare" "Bare Window" "$bare"
        for v in "${!viewers[@]}"; do measure "$work/viewer$v" "Vantiro Viewer" "${viewers[$v]}"; done
    else
        for ((v = ${#viewers[@]} - 1; v >= 0; v--)); do
            measure "$work/viewer$v" "Vantiro Viewer" "${viewers[$v]}"
        done
        measure "$work/bare" "Bare Window" "$bare"
    fi
done

median() { # column file
    sort -n -k"$1" "$2" | awk -v c="$1" '{ v[NR] = $c } END { print v[int((NR + 1) / 2)] }'
}
ratio() { # value base
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'
}
line() { # label file
    local mapped painted
    mapped=$(median 1 "$2")
    painted=$(median 2 "$2")
    printf '  %-32s %7.1f ms %5s x  %7.1f ms %5s x  %9.1f ms/s  %8d KiB\n' "$1" \
        "$mapped" "$(ratio "$mapped" "$b_mapped")" "$painted" "$(ratio "$painted" "$b_painted")" \
        "$(median 3 "$2")" "$(median 4 "$2")"
}
b_mapped=$(median 1 "$work/bare")
b_painted=$(median 2 "$work/bare")
printf 'start-up, medians of %d interleaved runs under Xvfb with trayer:\n' "$runs"
printf '  %-32s %18s  %18s  %14s  %12s\n' "" "window mapped" "first frame" "idle CPU" "anonymous"
line "bare window" "$work/bare"
for v in "${!viewers[@]}"; do line "${viewers[$v]#"$build/"}" "$work/viewer$v"; done
if [[ -s "$work/errors.log" ]]; then
    echo "errors:" >&2
    cat "$work/errors.log" >&2
fi
