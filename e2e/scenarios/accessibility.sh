#!/bin/bash
# What a screen reader reads of the program, through AT-SPI as Orca reads it: a private session
# bus with the accessibility bus of at-spi2-core on it, the program with Qt's bridge switched on,
# and a reader of our own in Python (pyatspi). Logged in, the report tree is named, every cell
# has a name, a row's first cell reads the whole row as one line and the trend cell names its
# change in words, and the trend chart offers its samples as a table; the Settings page's groups carry their names without the titles' blanks, and
# every control its name and state. Started again with a history of the days before, the trend
# cells name the change since yesterday. Run under dbus-run-session, which gives the run a private
# session bus.

# shellcheck source=../lib.sh
source "$(dirname "$0")/../lib.sh"

: "${VANTIRO_E2E_PYTHON:?path of a python3 with pyatspi}"
: "${VANTIRO_E2E_ATSPI_READER:?path of atspi_reader.py}"
: "${VANTIRO_E2E_ATSPI_LAUNCHER:?path of at-spi-bus-launcher}"
: "${VANTIRO_E2E_BACKFILL:?path of vantiro-history-backfill}"
: "${DBUS_SESSION_BUS_ADDRESS:?no session bus: run this under dbus-run-session}"

APP='Vantiro Viewer'

start_display
# The program and the reader reach the private session bus, and Qt's bridge is on without a
# desktop's switch.
X_ENV+=(DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1)

reader() {
    "${X_ENV[@]}" "$VANTIRO_E2E_PYTHON" "$VANTIRO_E2E_ATSPI_READER" "$@"
}

accessibility_bus_ready() {
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
        >/dev/null 2>&1
}

"${X_ENV[@]}" "$VANTIRO_E2E_ATSPI_LAUNCHER" --launch-immediately \
    >"$E2E_WORK/atspi-bus.out" 2>"$E2E_WORK/atspi-bus.err" &
E2E_PIDS+=("$!")
wait_for 15 "the accessibility bus" accessibility_bus_ready

start_logged_in
tree_readable() {
    reader ready "$APP" 2>>"$E2E_WORK/reader.err"
}
wait_for 20 "the report tree on the accessibility bus" tree_readable

# expect_read WHAT COMMAND EXPECTED: the reader's output for COMMAND comes to be EXPECTED, line
# by line, within 10 s (the trends reach the tree from the history's thread after the report).
expect_read() {
    local what=$1 command=$2 expected=$3 actual
    local deadline=$(($(date +%s%N) + 10 * 1000000000))
    log "reading $what"
    while :; do
        actual=$(reader "$command" "$APP" 2>>"$E2E_WORK/reader.err") ||
            fail "the reader could not read $what: $(tail -n 5 "$E2E_WORK/reader.err")"
        [[ "$actual" != "$expected" ]] || break
        if (($(date +%s%N) >= deadline)); then
            printf '%s\n' "$actual" >"$E2E_WORK/read-$command.out"
            diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") >&2 || true
            fail "$what read through AT-SPI differs from the expected (< expected, > read)"
        fi
        sleep 0.2
    done
}

# The one site of the account, expanded by its first report, with the service's five rows; the
# history has no report of yesterday yet.
expected_tree=$(
    cat <<'EXPECTED'
TREE General Summary
HEADINGS Site|Page Views|Unique Visitors|Return Visitors|Total Visitors|Trend
ROW www.example.com|Page Views, no value|Unique Visitors, no value|Return Visitors, no value|Total Visitors, no value|no value from yesterday yet
TEXT Site www.example.com, no value from yesterday yet
SITE expanded
ROW Today|Page Views 54|Unique Visitors 21|Return Visitors 6|Total Visitors 27|no value from yesterday yet
TEXT www.example.com, Today, Page Views 54, Unique Visitors 21, Return Visitors 6, Total Visitors 27, no value from yesterday yet
ROW Yesterday|Page Views 124|Unique Visitors 47|Return Visitors 15|Total Visitors 62|no value from yesterday yet
TEXT www.example.com, Yesterday, Page Views 124, Unique Visitors 47, Return Visitors 15, Total Visitors 62, no value from yesterday yet
ROW This Week|Page Views 550|Unique Visitors 209|Return Visitors 66|Total Visitors 275|no value from yesterday yet
TEXT www.example.com, This Week, Page Views 550, Unique Visitors 209, Return Visitors 66, Total Visitors 275, no value from yesterday yet
ROW This Month|Page Views 2,534|Unique Visitors 961|Return Visitors 306|Total Visitors 1,267|no value from yesterday yet
TEXT www.example.com, This Month, Page Views 2,534, Unique Visitors 961, Return Visitors 306, Total Visitors 1,267, no value from yesterday yet
ROW Total|Page Views 137,254|Unique Visitors 54,121|Return Visitors 14,506|Total Visitors 68,627|no value from yesterday yet
TEXT www.example.com, Total, Page Views 137,254, Unique Visitors 54,121, Return Visitors 14,506, Total Visitors 68,627, no value from yesterday yet
EXPECTED
)
expect_read "the report tree" tree "$expected_tree"

expected_settings=$(
    cat <<'EXPECTED'
GROUP Account Information
text|Username:|enabled,editable,text=alice
password text|Password:|enabled,editable
check box|Save Password|checked,enabled
push button|Login|disabled
GROUP Preferences
check box|Auto login on start up|checked,enabled
check box|Auto refresh every 10 minutes|checked,enabled
check box|Show alert when new data is received|checked,enabled
check box|Auto check for software updates|checked,enabled
check box|Use desktop notifications|unchecked,enabled
check box|Start at login|unchecked,enabled
check box|Alert only when the numbers changed|unchecked,enabled
push button|Save|enabled
GROUP History
check box|Keep a history of reports|checked,enabled
push button|Forget history|enabled
check box|Alert on spikes, drops and silence|unchecked,enabled
spin button|Alert factor (N times, or 1/N of, the usual):|enabled,value=3
EXPECTED
)
expect_read "the Settings page" settings "$expected_settings"

# The trend chart of "Today" (a double click on its trend cell) offers its samples as a table:
# the one report so far.
read -r x y < <(reader trend-cell "$APP" Today 2>>"$E2E_WORK/reader.err") ||
    fail "no trend cell of \"Today\" to click"
xdotool mousemove "$x" "$y" click --repeat 2 --delay 80 1
wait_for 10 "the trend chart window" window_visible '^Trend of www\.example\.com$'
trend_table_read() {
    reader trend-table "$APP" >"$E2E_WORK/read-trend-table.out" 2>>"$E2E_WORK/reader.err"
}
wait_for 10 "the trend chart's table" trend_table_read
table_read=$(cat "$E2E_WORK/read-trend-table.out")
expected_head='TABLE Trend as a table
HEADINGS Span|Time|Page Views|Unique Visitors|Return Visitors|Total Visitors'
# Then one sample: the span, the local time as the locale writes it, the four counters.
sample='^ROW This span\|[^|]* [0-9]{1,2}:[0-9]{2}(:[0-9]{2})?( [AP]M)?\|54\|21\|6\|27$'
[[ "$(head -n 2 <<<"$table_read")" == "$expected_head" &&
    "$(tail -n +3 <<<"$table_read")" =~ $sample ]] || {
    printf '%s\n' "$table_read" >&2
    fail "the trend chart's table read through AT-SPI differs from the expected"
}
log "read: $(tail -n 1 "$E2E_WORK/read-trend-table.out")"
screenshot read
xdotool key Escape
wait_for 10 "the trend chart window to close" window_not_visible '^Trend of www\.example\.com$'

exit_from_main_menu
expect_viewer_exit

# Again with two days of the service's history demo in the history file (beside the settings
# file, as for every copy run from a writable folder): every trend cell names a change.
log "filling the history with the days before"
rm -f "$E2E_APP_DIR/history.sqlite"
"${X_ENV[@]}" "$VANTIRO_E2E_BACKFILL" --history "$E2E_APP_DIR/history.sqlite" \
    --account "$ACCOUNT" --days 2 >"$E2E_WORK/backfill.out" 2>"$E2E_WORK/backfill.err" ||
    fail "the history could not be filled: $(cat "$E2E_WORK/backfill.err")"
stop_server
start_server --account "$ACCOUNT:$PASSWORD:1" --history-demo
ini_set Account Password "$PASSWORD"
reports_before=$(status_count 1 "Generated: ")
start_viewer
wait_for 20 "the second login request at the service" request_logged login 200
wait_for 20 "the keyring information box again" box_shown '^Vantiro Viewer$'
dismiss_box '^Vantiro Viewer$' >/dev/null
wait_for 20 "the second report" status_logged_more 1 "Generated: " "$reports_before"

# trends_named: the reader reads a change in words in every trend cell, and the same change at
# the end of the row's line.
trends_named() {
    local tree line change trend='' rows=0
    tree=$(reader tree "$APP" 2>>"$E2E_WORK/reader.err") || return 1
    printf '%s\n' "$tree" >"$E2E_WORK/read-trends.out"
    change='((up|down) [0-9][0-9,]*|unchanged) since yesterday'
    while IFS= read -r line; do
        case $line in
        ROW\ *)
            [[ "$line" =~ \|$change$ ]] || return 1
            trend=${BASH_REMATCH[0]#|}
            ((++rows))
            ;;
        TEXT\ *)
            [[ "$line" == *", $trend" ]] || return 1
            ;;
        esac
    done <<<"$tree"
    ((rows == 6))
}
wait_for 20 "every trend cell to name its change" trends_named
grep -m 3 -E "^(ROW|TEXT) " "$E2E_WORK/read-trends.out" |
    while IFS= read -r line; do log "read: $line"; done

exit_from_main_menu
expect_viewer_exit
log "passed"
