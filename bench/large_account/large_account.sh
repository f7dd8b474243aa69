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
# Then the settings file's share: the first load of the smallest account again, with a fresh
# settings file against one that remembers 10,000 collapsed sites (the account's own among
# them), as a user's file does after years of accounts and sites. Figures: the window time
# (from the program's start until the report's status text, the program's own clock) and the
# first load's longest freeze, medians of the runs of each, interleaved.
#
# Then the history's share: the first load and the refresh of the smallest account with the
# history of reports kept (the program's default) against switched off, interleaved. With the
# history on, each phase lasts until the history's thread has kept the report and handed the
# tree its trends, so the freeze includes taking the report's records and the trends' arrival.
#
# bench/large_account/large_account.sh <build folder> [runs [sites...]]
#   runs: 5 unless given; sites: 2000 20000 unless given; 25 rows per site.
#   VANTIRO_BENCH_ONLY=freeze|settings|history runs only that part.
# The build folder needs the targets vantiro-viewer, vantiro-devserver, vantiro-e2e-ini,
# vantiro-e2e-tray-probe and freeze_watch. Goals: the longest freeze at most 50 ms with
# 2,000 sites and at most 500 ms with 20,000; the remembered sites cost at most 1.1x in both
# figures; the history adds at most 10 ms to the longest freeze.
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
E2E_LOG_RULES="vantiro.session.debug=true;vantiro.service.debug=true;vantiro.history.debug=true"
RememberedSites=10000
ACCOUNT=bench
PASSWORD=pw

watch_said() { # pattern
    grep -q "$1" "$E2E_WORK/watch.out"
}

reports_kept() {
    grep -c 'report kept:' "$E2E_WORK/viewer.err" || true
}

reports_kept_at_least() { # count
    (($(reports_kept) >= $1))
}

summaries_served() {
    grep -c 'action=summary .*status=200$' "$E2E_WORK/requests.log" || true
}

# The sections the program writes for the sites of the large account when each is left
# collapsed (the service names its first five sites as for the demo account).
remember_collapsed_sites() { # count
    local name
    for name in "www.example.com" "My Home Page" "Café Ünïcode" "C++ & Friends" \
        "shop.example.net"; do
        printf '[Site.%s]\nexpanded=0\n' "$name"
    done
    seq 6 "$1" | awk '{ printf "[Site.site%04d.example.com]\nexpanded=0\n", $1 }'
}

# One run: appends "<body bytes> <first load ms> <refresh ms> <window s>" to the file given.
# settings: fresh, or remembered (RememberedSites collapsed sites in the file).
# history: kept (the default; each phase then waits for the history's thread), or off.
measure_run() {
    local results=$1 settings=${2:-fresh} history=${3:-kept}
    : >"$E2E_WORK/viewer.err"
    : >"$E2E_WORK/watch.out"
    rm -f "$E2E_SETTINGS" "$(dirname "$E2E_SETTINGS")"/history.sqlite*
    ini_set Account Username "$ACCOUNT"
    ini_set Account Password "$PASSWORD"
    [[ $history == kept ]] || "$VANTIRO_E2E_INI" write-bool "$E2E_SETTINGS" Settings keephistory 0
    [[ $settings == fresh ]] || remember_collapsed_sites "$RememberedSites" >>"$E2E_SETTINGS"

    rm -f "$E2E_WORK/watch.in"
    mkfifo "$E2E_WORK/watch.in"
    "${X_ENV[@]}" "$watcher" "Vantiro Viewer (" <"$E2E_WORK/watch.in" \
        >"$E2E_WORK/watch.out" 2>>"$E2E_WORK/watch.err" &
    local watcher_pid=$!
    E2E_PIDS+=("$watcher_pid")
    exec 5>"$E2E_WORK/watch.in"
    wait_for 15 "the watcher" watch_said '^ready$'

    local started
    started=$(date +%s.%N)
    # shellcheck disable=SC2119 # the program starts without switches
    start_viewer
    wait_for 30 "the main window to be pinged" watch_said '^window '
    # Without a keyring the program says once, after the login, that it could not keep the
    # password.
    wait_for 60 "the keyring information box" box_shown '^Vantiro Viewer$'
    dismiss_box '^Vantiro Viewer$' >/dev/null
    wait_for 600 "the first report" status_logged 1 "Generated: "
    [[ $history == off ]] || wait_for 600 "the history of the first report" reports_kept_at_least 1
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
    [[ $history == off ]] || wait_for 600 "the history of the refresh" reports_kept_at_least 2
    echo "report refresh" >&5
    wait_for 600 "the refresh's figure" watch_said '^refresh '
    echo quit >&5
    exec 5>&-
    stop_process "$watcher_pid"
    stop_process "$E2E_VIEWER_PID"
    if [[ $history == off ]] && (($(reports_kept) > 0)); then
        fail "the history was kept although it was switched off"
    fi

    local body first refresh window
    local generated
    generated=$(grep -m1 -F "status panel 1 : Generated: " "$E2E_WORK/viewer.err" | awk '{ print $1 }')
    window=$(awk -v a="$started" -v b="$(date -u -d "$generated" +%s.%N)" 'BEGIN { print b - a }')
    body=$(sed -n 's/.*request ended: status 200 declared \([0-9]*\) received \1 .*/\1/p' \
        "$E2E_WORK/viewer.err" | sort -n | tail -n 1)
    first=$(sed -n 's/^first-load \([0-9.]*\) .*/\1/p' "$E2E_WORK/watch.out")
    refresh=$(sed -n 's/^refresh \([0-9.]*\) .*/\1/p' "$E2E_WORK/watch.out")
    log "run: body $body first-load $(grep '^first-load' "$E2E_WORK/watch.out")" \
        "refresh $(grep '^refresh' "$E2E_WORK/watch.out")"
    echo "${body:-0} $first $refresh ${window:-0}" >>"$results"
}

median() { # column file
    sort -g -k"$1" "$2" | awk -v c="$1" '{ v[NR] = $c } END { print v[int((NR + 1) / 2)] }'
}

start_display
# Each line of the program's log starts with its clock time (UTC, the program's time zone here).
X_ENV+=("QT_MESSAGE_PATTERN=%{time yyyy-MM-ddTHH:mm:ss.zzz} %{category}: %{message}")
start_tray
wanted() { # part
    [[ -z "${VANTIRO_BENCH_ONLY:-}" || "$VANTIRO_BENCH_ONLY" == "$1" ]]
}

if wanted freeze; then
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
        goal="500 ms"
        ((sites > 2000)) || goal="50 ms"
        printf '%7d %5d %10.2f %19.1f ms %17.1f ms %8s\n' "$sites" "$rows" \
            "$(awk -v b="$(median 1 "$results")" 'BEGIN { print b / 1048576 }')" \
            "$(median 2 "$results")" "$(median 3 "$results")" "$goal"
        printf '        runs (first load / refresh, ms): %s\n' \
            "$(awk '{ printf "%s/%s  ", $2, $3 }' "$results")"
    done
fi

sites=${sizes[0]}
if wanted settings; then
    start_server --account "$ACCOUNT:$PASSWORD" --large-account "$ACCOUNT" \
        --large-sites "$sites" --large-rows "$rows"
    : >"$E2E_WORK/settings-fresh"
    : >"$E2E_WORK/settings-remembered"
    for _ in $(seq "$runs"); do
        measure_run "$E2E_WORK/settings-fresh" fresh
        measure_run "$E2E_WORK/settings-remembered" remembered
    done
    stop_server
    printf '\nfirst load of %d sites with %d remembered collapsed sites in the settings file,\n' \
        "$sites" "$RememberedSites"
    printf 'against a fresh file, medians of %d runs each (goal: at most 1.1x):\n' "$runs"
    printf '%-16s %14s %14s %8s\n' "" "fresh" "remembered" ratio
    ratio_row() { # title column unit scale
        local fresh remembered
        fresh=$(median "$2" "$E2E_WORK/settings-fresh")
        remembered=$(median "$2" "$E2E_WORK/settings-remembered")
        awk -v t="$1" -v f="$fresh" -v r="$remembered" -v u="$3" -v s="$4" \
            'BEGIN { printf "%-16s %11.1f %s %11.1f %s %7.2fx\n", t, f * s, u, r * s, u, r / f }'
    }
    ratio_row "window time" 4 ms 1000
    ratio_row "longest freeze" 2 ms 1
fi

if wanted history; then
    start_server --account "$ACCOUNT:$PASSWORD" --large-account "$ACCOUNT" \
        --large-sites "$sites" --large-rows "$rows"

    : >"$E2E_WORK/history-kept"
    : >"$E2E_WORK/history-off"
    for _ in $(seq "$runs"); do
        measure_run "$E2E_WORK/history-kept" fresh kept
        measure_run "$E2E_WORK/history-off" fresh off
    done
    stop_server
    printf '\nfirst load and refresh of %d sites with the history of reports kept, against off,\n' \
        "$sites"
    printf 'longest freeze, medians of %d runs each (goal: at most 10 ms more):\n' "$runs"
    printf '%-16s %14s %14s %10s\n' "" "off" "kept" added
    added_row() { # title column
        local off kept
        off=$(median "$2" "$E2E_WORK/history-off")
        kept=$(median "$2" "$E2E_WORK/history-kept")
        awk -v t="$1" -v o="$off" -v k="$kept" \
            'BEGIN { printf "%-16s %11.1f ms %11.1f ms %7.1f ms\n", t, o, k, k - o }'
    }
    added_row "first load" 2
    added_row "refresh" 3
    printf '        runs off (first load / refresh, ms): %s\n' \
        "$(awk '{ printf "%s/%s  ", $2, $3 }' "$E2E_WORK/history-off")"
    printf '        runs kept (first load / refresh, ms): %s\n' \
        "$(awk '{ printf "%s/%s  ", $2, $3 }' "$E2E_WORK/history-kept")"
fi
