#!/usr/bin/env bash
# How long the program's window stops answering with a large account: the real program
# against the reference service under Xvfb (with trayer as the tray host), logged in at start
# from a prepared settings file (auto-login), then refreshed with F5. freeze_watch pings the
# main window with _NET_WM_PING every 20 ms, as a window manager does to find a hung window,
# and gives the longest time a ping waited for its answer: during the first load (from the
# window's mapping until a second after the report is on screen) and during the refresh (from
# F5 until a second after the new report is on screen). Medians of the runs, each in a fresh
# program with a fresh settings file; the body size is the summary response's, as the
# program's transport logged it.
#
# bench/large_account/large_account.sh <build folder> [runs [sites...]]
#   runs: 5 unless given; sites: 2000 20000 unless given; 25 rows per site.
# The build folder needs the targets vantiro-viewer, vantiro-devserver, vantiro-e2e-ini,
# vantiro-e2e-tray-probe and freeze_watch. Goals: the longest freeze at most 100 ms with
# 2,000 sites and at most 1 s with 20,000.
set -euo pipefail

build=$(cd "${1:?usage: $0 <build folder> [runs [sites...]]}" && pwd)
runs=${2:-5}
sizes=("${@:3}")
((${#sizes[@]})) || sizes=(2000 20000)
rows=25

export VANTIRO_E2E_VIEWER="$build/src/app/vantiro-viewer"
export VANTIRO_E2E_SERVER="$build/tools/devserver/vantiro-devserver"
export VANTIRO_E2E_INI="$build/e2e/vantiro-e2e-ini"
export VANTIRO_E2E_TRAY_PROBE="$build/e2e/vantiro-e2e-tray-probe"
export VANTIRO_E2E_ARTIFACTS="${VANTIRO_E2E_ARTIFACTS:-$build/bench-artifacts}"
watcher="$build/bench/freeze_watch"
for f in "$VANTIRO_E2E_VIEWER" "$VANTIRO_E2E_SERVER" "$VANTIRO_E2E_INI" \
    "$VANTIRO_E2E_TRAY_PROBE" "$watcher"; do
    [[ -x "$f" ]] || { echo "missing $f" >&2; exit 2; }
done

# The end-to-end harness: display, tray host, service, program, waits, settings file. Its
# progress goes to a log file here; only a failure is told on the terminal (the logs are then
# kept under $VANTIRO_E2E_ARTIFACTS).
# shellcheck source-path=SCRIPTDIR source=../../e2e/lib.sh
source "$(dirname "$0")/../../e2e/lib.sh"
log() {
    printf '[%s] %s\n' "$(date +%T.%3N)" "$*" >>"$E2E_WORK/bench.log"
}
fail() {
    echo "large_account: $*" >&2
    log "FAIL: $*"
    exit 1
}

# The status texts, and the transport's "request ended" lines that give the body size.
# shellcheck disable=SC2034 # read by start_viewer
E2E_LOG_RULES="vantiro.session.debug=true;vantiro.service.debug=true"
ACCOUNT=bench
PASSWORD=pw

watch_said() { # pattern
    grep -q "$1" "$E2E_WORK/watch.out"
}

summaries_served() {
    grep -c 'action=summary .*status=200$' "$E2E_WORK/requests.log" || true
}

# One run: appends "<body bytes> <first load ms> <refresh ms>" to the file given.
measure_run() {
    local results=$1
    : >"$E2E_WORK/viewer.err"
    : >"$E2E_WORK/watch.out"
    rm -f "$E2E_SETTINGS"
    ini_set Account Username "$ACCOUNT"
    ini_set Account Password "$PASSWORD"

    rm -f "$E2E_WORK/watch.in"
    mkfifo "$E2E_WORK/watch.in"
    "${X_ENV[@]}" "$watcher" "Vantiro Viewer (" <"$E2E_WORK/watch.in" \
        >"$E2E_WORK/watch.out" 2>>"$E2E_WORK/watch.err" &
    local watcher_pid=$!
    E2E_PIDS+=("$watcher_pid")
    exec 5>"$E2E_WORK/watch.in"
    wait_for 15 "the watcher" watch_said '^ready$'

    start_viewer
    wait_for 30 "the main window to be pinged" watch_said '^window '
    # Without a keyring the program says once, after the login, that it could not keep the
    # password.
    wait_for 60 "the keyring information box" box_shown '^Vantiro Viewer$'
    dismiss_box '^Vantiro Viewer$' >/dev/null
    wait_for 600 "the first report" status_logged 1 "Generated: "
    echo "report first-load" >&5
    wait_for 600 "the first load's figure" watch_said '^first-load '

    local served window
    served=$(summaries_served)
    window=$(main_window)
    [[ -n "$window" ]] || fail "no main window to press F5 in"
    xdotool windowfocus "$window"
    xdotool key F5
    wait_for 600 "the refreshed report" status_logged_more 1 "Generated: " 1
    (($(summaries_served) == served + 1)) || fail "F5 did not bring exactly one summary request"
    echo "report refresh" >&5
    wait_for 600 "the refresh's figure" watch_said '^refresh '
    echo quit >&5
    exec 5>&-
    stop_process "$watcher_pid"
    stop_process "$E2E_VIEWER_PID"

    local body first refresh
    body=$(sed -n 's/.*request ended: status 200 declared \([0-9]*\) received \1 .*/\1/p' \
        "$E2E_WORK/viewer.err" | sort -n | tail -n 1)
    first=$(sed -n 's/^first-load \([0-9.]*\) .*/\1/p' "$E2E_WORK/watch.out")
    refresh=$(sed -n 's/^refresh \([0-9.]*\) .*/\1/p' "$E2E_WORK/watch.out")
    log "run: body $body first-load $(grep '^first-load' "$E2E_WORK/watch.out")" \
        "refresh $(grep '^refresh' "$E2E_WORK/watch.out")"
    echo "${body:-0} $first $refresh" >>"$results"
}

median() { # column file
    sort -g -k"$1" "$2" | awk -v c="$1" '{ v[NR] = $c } END { print v[int((NR + 1) / 2)] }'
}

start_display
start_tray
printf 'longest freeze of the main window (_NET_WM_PING every 20 ms), medians of %d runs:\n' \
    "$runs"
printf '%7s %5s %10s %22s %20s %8s\n' sites rows "body MB" "first load (auto-login)" \
    "refresh (F5)" goal
for sites in "${sizes[@]}"; do
    start_server --account "$ACCOUNT:$PASSWORD" --large-account "$ACCOUNT" \
        --large-sites "$sites" --large-rows "$rows"
    results="$E2E_WORK/results-$sites"
    : >"$results"
    for _ in $(seq "$runs"); do
        measure_run "$results"
    done
    stop_server
    goal="1000 ms"
    ((sites > 2000)) || goal="100 ms"
    printf '%7d %5d %10.2f %19.1f ms %17.1f ms %8s\n' "$sites" "$rows" \
        "$(awk -v b="$(median 1 "$results")" 'BEGIN { print b / 1048576 }')" \
        "$(median 2 "$results")" "$(median 3 "$results")" "$goal"
    printf '        runs (first load / refresh, ms): %s\n' \
        "$(awk '{ printf "%s/%s  ", $2, $3 }' "$results")"
done
