#!/bin/bash
# "--status" for status bars and scripts: with no copy running it says so and ends with 1; with
# a copy logged in against the reference service, "--status --json" prints that copy's state,
# the report's time and the totals of the sites' first rows (as the service sent them), and
# "--status" the same as lines for people; the README's status bar modules show them. The asking
# copy needs no display, takes nothing from the running copy and ends at once.

# shellcheck source=../lib.sh
source "$(dirname "$0")/../lib.sh"

command -v jq >/dev/null || fail "jq is missing (scripts/install-deps.sh installs it)"

# The asking copy's environment: the run's runtime folder, and no display at all.
STATUS_ENV=(env -i PATH="$PATH" HOME="$E2E_HOME" XDG_CONFIG_HOME="$E2E_HOME/.config"
    XDG_RUNTIME_DIR="$E2E_RUNTIME" TMPDIR="$E2E_TMP" LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=UTC)
for var in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
    if [[ -n "${!var:-}" ]]; then
        STATUS_ENV+=("$var=${!var}")
    fi
done

# ask_status NAME [arguments...]: runs "vantiro-viewer --status" with the arguments; its
# output lands in NAME.out and NAME.err, its exit status in STATUS_RC.
ask_status() {
    local name=$1
    shift
    STATUS_RC=0
    timeout 20 "${STATUS_ENV[@]}" "$E2E_VIEWER" --status "$@" \
        >"$E2E_WORK/$name.out" 2>"$E2E_WORK/$name.err" || STATUS_RC=$?
    log "--status $* ended with $STATUS_RC"
}

# expect_no_copy NAME [arguments...]: the asking copy says that none runs, and ends with 1.
expect_no_copy() {
    ask_status "$@"
    expect_equal "exit status of --status without a running copy" 1 "$STATUS_RC"
    grep -qx 'Vantiro Viewer is not running\.' "$E2E_WORK/$1.err" ||
        fail "--status without a running copy said: $(cat "$E2E_WORK/$1.err")"
    [[ ! -s "$E2E_WORK/$1.out" ]] || fail "--status without a running copy printed: $(cat "$E2E_WORK/$1.out")"
}

expect_no_copy status-before
expect_no_copy status-json-before --json
[[ ! -e "$E2E_RUNTIME/Vantiro_Viewer-$(id -un).lock" ]] || fail "--status left a lock file"

# Logged in with a report of two sites.
E2E_LOGIN_SITES=2 start_logged_in
asked_after=$(date -u +%s)

ask_status status-json --json
expect_equal "exit status of --status --json" 0 "$STATUS_RC"
json="$E2E_WORK/status-json.out"
log "answer: $(cat "$json")"
expect_equal "lines of the JSON answer" 1 "$(wc -l <"$json")"
expect_equal "state" LoggedIn "$(jq -r .state "$json")"
expect_equal "sites" 2 "$(jq -r .report.sites "$json")"
# The first report of the reference service's first two sites: "Today" of www.example.com has
# 54 page views, 21 unique, 6 return and 27 total visitors; that of the second site 154, 39, 12
# and 51.
expect_equal "totals" '{"pageViews":208,"returnVisitors":18,"totalVisitors":78,"uniqueVisitors":60}' \
    "$(jq -cS .report.totals "$json")"
# Without a history of yesterday there is no change.
expect_equal "changes" '{}' "$(jq -c .report.changes "$json")"
report_time=$(jq -r .report.time "$json")
[[ "$report_time" =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}(Z|[+-][0-9]{2}:[0-9]{2})$ ]] ||
    fail "the report's time is no ISO 8601 time: $report_time"
report_seconds=$(date -u -d "$report_time" +%s)
((report_seconds <= asked_after && report_seconds > asked_after - 120)) ||
    fail "the report's time $report_time is not that of the report just shown"
[[ ! -s "$E2E_WORK/status-json.err" ]] || fail "--status --json wrote: $(cat "$E2E_WORK/status-json.err")"

ask_status status-text
expect_equal "exit status of --status" 0 "$STATUS_RC"
text="$E2E_WORK/status-text.out"
log "lines: $(tr '\n' '|' <"$text")"
expect_equal "first line" "Vantiro Viewer: logged in" "$(sed -n 1p "$text")"
grep -q '^Report of .*; sites: 2$' "$text" || fail "no line with the report's time and sites"
grep -qx 'Page Views: 208' "$text" || fail "no line with the page views"
grep -qx 'Total Visitors: 78' "$text" || fail "no line with the total visitors"

# The status bars of the README: the waybar script and polybar's commands, as written there, with
# this run's copy of the program first on the PATH.
SOURCE_ROOT=$(cd "$(dirname "$0")/../.." && pwd)
bar() {
    "${STATUS_ENV[@]}" PATH="$E2E_APP_DIR:$PATH" sh -c "$1" 2>>"$E2E_WORK/bars.err"
}
expect_equal "the waybar module" \
    '{"text":"208 views","tooltip":"Vantiro: LoggedIn, report of '"$report_time"'","class":"LoggedIn"}' \
    "$(bar "$SOURCE_ROOT/docs/status-bars/waybar-vantiro.sh")"
polybar_exec=$(sed -n 's/^    exec = //p' "$SOURCE_ROOT/README.md")
polybar_exec_if=$(sed -n 's/^    exec-if = //p' "$SOURCE_ROOT/README.md")
[[ -n "$polybar_exec" && -n "$polybar_exec_if" ]] || fail "no polybar module in the README"
bar "$polybar_exec_if" || fail "polybar's condition fails with a copy running"
expect_equal "the polybar module" "208 views" "$(bar "$polybar_exec")"

# The running copy still holds the lock, and its window stays as it was.
expect_equal "the lock's holder" "$E2E_VIEWER_PID" "$(head -n 1 "$E2E_RUNTIME/Vantiro_Viewer-$(id -un).lock")"
expect_viewer_running
main_window_visible || fail "the main window is no longer shown"

exit_from_tray
expect_viewer_exit
expect_no_copy status-after
# Without a copy the waybar module prints nothing, and polybar's condition hides its module.
expect_equal "the waybar module without a copy" "" "$(bar "$SOURCE_ROOT/docs/status-bars/waybar-vantiro.sh")"
! bar "$polybar_exec_if" || fail "polybar's condition holds without a copy"
log "passed"
