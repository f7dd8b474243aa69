# shellcheck shell=bash
# Shared harness of the end-to-end runs: a private X server with a tray host, the reference
# service, the program, and the waits and checks the scenarios are written with.
#
# A scenario sources this file and gets, from CTest's environment:
#   VANTIRO_E2E_VIEWER       the built vantiro-viewer (a copy of it is run)
#   VANTIRO_E2E_SERVER       the built vantiro-devserver
#   VANTIRO_E2E_INI          the settings-file helper (vantiro-e2e-ini)
#   VANTIRO_E2E_TRAY_PROBE   asks whether a tray host serves the display
#   VANTIRO_E2E_ARTIFACTS    folder for screenshots and, after a failure, the logs
#
# Everything a run starts is stopped when the script ends, however it ends. Nothing is
# shared between runs: every run has its own display, runtime folder, home folder and copy of
# the program, so runs may go in parallel.

set -euo pipefail

: "${VANTIRO_E2E_VIEWER:?path of vantiro-viewer}"
: "${VANTIRO_E2E_SERVER:?path of vantiro-devserver}"
: "${VANTIRO_E2E_INI:?path of vantiro-e2e-ini}"
: "${VANTIRO_E2E_TRAY_PROBE:?path of vantiro-e2e-tray-probe}"
for tool in Xvfb trayer xdotool xwininfo xprop import; do
    command -v "$tool" >/dev/null ||
        { echo "$tool is missing (scripts/install-deps.sh installs it)" >&2 && exit 1; }
done

E2E_NAME=$(basename "$0" .sh)
E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/vantiro-e2e-$E2E_NAME.XXXXXX")
E2E_ARTIFACTS="${VANTIRO_E2E_ARTIFACTS:-$E2E_WORK/artifacts}/$E2E_NAME"
rm -rf "$E2E_ARTIFACTS"
mkdir -p "$E2E_ARTIFACTS"

# The program's folder (the settings file "vantiro.ini" is written beside the copy) and the
# private folders of its environment.
E2E_APP_DIR="$E2E_WORK/app"
E2E_VIEWER="$E2E_APP_DIR/vantiro-viewer"
E2E_SETTINGS="$E2E_APP_DIR/vantiro.ini"
E2E_HOME="$E2E_WORK/home"
E2E_RUNTIME="$E2E_WORK/runtime"
E2E_TMP="$E2E_WORK/tmp" # the temporary folder of every process of the run
mkdir -p "$E2E_APP_DIR" "$E2E_HOME/.config"
mkdir -m 0700 "$E2E_RUNTIME" "$E2E_TMP"
cp "$VANTIRO_E2E_VIEWER" "$E2E_VIEWER"

# The main window's title.
MAIN_TITLE='^Vantiro Viewer \(0\.1 Beta\)$'

E2E_PIDS=()         # every process started, stopped in reverse order at the end
E2E_VIEWER_PID=""   # the program started by start_viewer
E2E_SERVER_PID=""   # the service started by start_server
E2E_BASE_URL="http://127.0.0.1:9" # nothing listens there until start_server
# The program's logging rules: the status bar's texts on stderr.
E2E_LOG_RULES="vantiro.session.debug=true"

log() {
    printf '[%s %s] %s\n' "$(date +%T.%3N)" "$E2E_NAME" "$*" >&2
}

# ---- processes ----

# True while the process runs (a finished child that has not been reaped yet counts as ended).
running() {
    local state
    state=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
    [[ -n "$state" && "$state" != Z* ]]
}

stop_process() {
    local pid=$1
    if running "$pid"; then
        kill -TERM "$pid" 2>/dev/null || true
        local i
        for ((i = 0; i < 50; i++)); do
            running "$pid" || break
            sleep 0.1
        done
        if running "$pid"; then
            kill -KILL "$pid" 2>/dev/null || true
        fi
    fi
    wait "$pid" 2>/dev/null || true
}

save_logs() {
    local file
    for file in "$E2E_WORK"/*.log "$E2E_WORK"/*.out "$E2E_WORK"/*.err "$E2E_SETTINGS"; do
        if [[ -f "$file" ]]; then
            cp "$file" "$E2E_ARTIFACTS/"
        fi
    done
}

cleanup() {
    local rc=$?
    trap - EXIT
    trap '' INT TERM HUP # the clean-up itself is not cut short
    if ((rc != 0)); then
        if [[ -n "${DISPLAY:-}" ]]; then
            screenshot failure
        fi
        save_logs
        log "logs and screenshots kept in $E2E_ARTIFACTS"
    fi
    local i
    for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
        stop_process "${E2E_PIDS[i]}"
    done
    if sanitizer_reports; then
        log "FAIL: a sanitizer reported an error (above)"
        ((rc != 0)) || rc=1
        save_logs
    fi
    rm -rf "$E2E_WORK"
    exit "$rc"
}

# In an instrumented build, any process of the run may report a memory or undefined-behaviour
# error on its stderr: the reports go to the test's output, and the run fails.
sanitizer_reports() {
    local file found=1
    for file in "$E2E_WORK"/*.err "$E2E_WORK"/*.out; do
        [[ -f "$file" ]] || continue
        if grep -qE '^==[0-9]+==ERROR: |runtime error: ' "$file"; then
            echo "---- sanitizer report in $(basename "$file") ----" >&2
            sed -nE '/^==[0-9]+==ERROR: |runtime error: /,$p' "$file" | head -n 120 >&2
            found=0
        fi
    done
    return "$found"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

fail() {
    log "FAIL: $*"
    exit 1
}

# ---- waiting ----

# wait_for SECONDS WHAT COMMAND...: runs COMMAND every 0.1 s until it succeeds; fails the run
# with "timed out waiting for WHAT" when the time is up.
wait_for() {
    local seconds=$1 what=$2
    shift 2
    local deadline=$(($(date +%s%N) + seconds * 1000000000))
    log "waiting for $what"
    until "$@"; do
        (($(date +%s%N) < deadline)) || fail "timed out after $seconds s waiting for $what"
        sleep 0.1
    done
}

# ---- X server and tray host ----

# The command prefix that gives an X client of the run its environment, and nothing of the
# caller's desktop: "${X_ENV[@]}" program arguments... (a command, not a function, so that a
# process started in the background with it is the program itself). No session bus: there is
# no keyring, and nothing of the caller's session is reached.
X_ENV=()

display_number_written() {
    grep -qx '[0-9][0-9]*' "$E2E_WORK/display" 2>/dev/null
}

# Starts Xvfb on a free display (the server picks the number) and exports DISPLAY.
start_display() {
    : >"$E2E_WORK/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
        3>"$E2E_WORK/display" >"$E2E_WORK/xvfb.log" 2>&1 &
    E2E_PIDS+=("$!")
    wait_for 15 "the X server" display_number_written
    DISPLAY=":$(cat "$E2E_WORK/display")"
    export DISPLAY
    X_ENV=(env -i PATH="$PATH" DISPLAY="$DISPLAY" HOME="$E2E_HOME"
        XDG_CONFIG_HOME="$E2E_HOME/.config" XDG_RUNTIME_DIR="$E2E_RUNTIME" TMPDIR="$E2E_TMP"
        DBUS_SESSION_BUS_ADDRESS="unix:path=$E2E_WORK/no-bus" LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=UTC
        NO_AT_BRIDGE=1 QT_QPA_PLATFORM=xcb)
    # An instrumented build's sanitizer settings reach every program of the run.
    local var
    for var in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
        if [[ -n "${!var:-}" ]]; then
            X_ENV+=("$var=${!var}")
        fi
    done
    log "X server on $DISPLAY"
}

tray_host_ready() {
    "${X_ENV[@]}" "$VANTIRO_E2E_TRAY_PROBE" >/dev/null 2>&1
}

# Starts trayer and waits until it serves as the tray host, as the program will ask.
start_tray() {
    "${X_ENV[@]}" trayer --edge top --align right --widthtype pixel --width 120 --height 32 \
        --SetDockType true --transparent false >"$E2E_WORK/trayer.log" 2>&1 &
    E2E_PIDS+=("$!")
    wait_for 15 "the tray host" tray_host_ready
}

# Starts openbox as the window manager (the runs go without one unless they ask) and waits
# until it manages the screen: it then names itself on the root window.
window_manager_ready() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id #'
}

start_window_manager() {
    command -v openbox >/dev/null ||
        fail "openbox is missing (scripts/install-deps.sh installs it)"
    "${X_ENV[@]}" openbox --sm-disable >"$E2E_WORK/openbox.log" 2>&1 &
    E2E_PIDS+=("$!")
    wait_for 15 "the window manager" window_manager_ready
}

screenshot() {
    import -window root "$E2E_ARTIFACTS/$1.png" 2>/dev/null || log "no screenshot: $1"
}

# ---- a private system bus ----

# The bus prints its address with a line break at the end once it accepts connections.
system_bus_address_written() {
    (($(wc -l <"$E2E_WORK/system-bus.address") > 0))
}

# Starts a bus of the run's own in the place of the system bus, for the stand-ins of system
# services, and exports DBUS_SYSTEM_BUS_ADDRESS (for the program too: call after
# start_display). Anyone may own any name and call anything on it.
start_system_bus() {
    command -v dbus-daemon >/dev/null ||
        fail "dbus-daemon is missing (scripts/install-deps.sh installs it)"
    cat >"$E2E_WORK/system-bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <listen>unix:path=$E2E_WORK/system-bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
    : >"$E2E_WORK/system-bus.address"
    dbus-daemon --config-file="$E2E_WORK/system-bus.conf" --nofork --nopidfile \
        --print-address=3 3>"$E2E_WORK/system-bus.address" 2>"$E2E_WORK/system-bus.err" &
    E2E_PIDS+=("$!")
    wait_for 15 "the private system bus" system_bus_address_written
    DBUS_SYSTEM_BUS_ADDRESS=$(head -n 1 "$E2E_WORK/system-bus.address")
    export DBUS_SYSTEM_BUS_ADDRESS
    X_ENV+=(DBUS_SYSTEM_BUS_ADDRESS="$DBUS_SYSTEM_BUS_ADDRESS")
    log "private system bus at $DBUS_SYSTEM_BUS_ADDRESS"
}

# ---- the reference service ----

server_listening() {
    grep -q '^listening on ' "$E2E_WORK/server.out" 2>/dev/null
}

# start_server [devserver options...]: starts the service on a free port with its request log
# in requests.log, and sets E2E_BASE_URL.
start_server() {
    : >"$E2E_WORK/requests.log"
    "$VANTIRO_E2E_SERVER" --port 0 --log-file "$E2E_WORK/requests.log" "$@" \
        >"$E2E_WORK/server.out" 2>"$E2E_WORK/server.err" &
    E2E_SERVER_PID=$!
    E2E_PIDS+=("$!")
    wait_for 15 "the service to listen" server_listening
    local port
    port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$E2E_WORK/server.out")
    [[ -n "$port" ]] || fail "no port in the service's output: $(cat "$E2E_WORK/server.out")"
    E2E_BASE_URL="http://127.0.0.1:$port"
    log "service at $E2E_BASE_URL"
}

# restart_server [devserver options...]: the service again, on the port it had before, its
# requests logged after those before.
restart_server() {
    local port=${E2E_BASE_URL##*:}
    "$VANTIRO_E2E_SERVER" --port "$port" --log-file "$E2E_WORK/requests.log" "$@" \
        >"$E2E_WORK/server.out" 2>"$E2E_WORK/server.err" &
    E2E_SERVER_PID=$!
    E2E_PIDS+=("$!")
    wait_for 15 "the service to listen again" server_listening
    log "service at $E2E_BASE_URL again"
}

stop_server() {
    kill -TERM "$E2E_SERVER_PID"
    wait_for 20 "the service to stop" not_running "$E2E_SERVER_PID"
}

# request_logged ACTION STATUS: the service logged a viewer request with that action and status.
request_logged() {
    grep -q "POST /desktop/viewerv0\.php action=$1 .*status=$2\$" "$E2E_WORK/requests.log"
}

# ---- the program ----

# start_viewer [arguments...]: runs the copy of the program with the logging of E2E_LOG_RULES
# on stderr.
start_viewer() {
    "${X_ENV[@]}" VANTIRO_BASE_URL="$E2E_BASE_URL" QT_LOGGING_RULES="$E2E_LOG_RULES" \
        "$E2E_VIEWER" "$@" >>"$E2E_WORK/viewer.out" 2>>"$E2E_WORK/viewer.err" &
    E2E_VIEWER_PID=$!
    E2E_PIDS+=("$!")
    log "program started (pid $E2E_VIEWER_PID) $*"
}

not_running() {
    ! running "$1"
}

# Waits until the program has ended and checks that it ended with status 0.
expect_viewer_exit() {
    wait_for "${1:-15}" "the program to end" not_running "$E2E_VIEWER_PID"
    local status=0
    wait "$E2E_VIEWER_PID" || status=$?
    ((status == 0)) || fail "the program ended with status $status"
}

expect_viewer_running() {
    running "$E2E_VIEWER_PID" || fail "the program is no longer running"
}

# status_logged PANEL TEXT: the status bar's panel showed a text beginning with TEXT.
status_logged() {
    grep -qF "status panel $1 : $2" "$E2E_WORK/viewer.err"
}

# status_count PANEL TEXT: how often the panel showed a text beginning with TEXT.
status_count() {
    grep -cF "status panel $1 : $2" "$E2E_WORK/viewer.err" || true
}

# status_logged_more PANEL TEXT COUNT: the panel showed the text more than COUNT times.
status_logged_more() {
    (($(status_count "$1" "$2") > $3))
}

# ---- windows ----

# The desktop alert: the program's window in the bottom-right corner of the 1280 x 1024 screen.
alert_window() {
    local window
    for window in $(program_windows); do
        if xwininfo -id "$window" | grep -Eq 'Absolute upper-left Y: *([7-9][0-9][0-9]|1[0-9]{3})$'; then
            echo "$window"
        fi
    done | head -n 1
}

alert_shown() {
    [[ -n "$(alert_window)" ]]
}

# picture_of_alert FILE: a picture of the alert. The pointer on it holds it on screen while the
# picture is taken (it has faded in after 250 ms), and leaves it afterwards.
picture_of_alert() {
    # shellcheck disable=SC2034 # SCREEN and WINDOW: set by the eval below, kept local
    local alert X Y WIDTH HEIGHT SCREEN WINDOW
    alert=$(alert_window)
    eval "$(xdotool getwindowgeometry --shell "$alert")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
    sleep 0.5
    import -window "$alert" "$1"
    xdotool mousemove 5 5
}

# The program's visible windows (its copies' included), found by their class.
program_windows() {
    xdotool search --onlyvisible --classname '^vantiro-viewer$' 2>/dev/null || true
}

# visible_windows PATTERN: the program's visible windows whose title (as the desktop shows it,
# _NET_WM_NAME) matches the extended regular expression.
visible_windows() {
    local pattern=$1 window
    for window in $(program_windows); do
        if [[ "$(xdotool getwindowname "$window" 2>/dev/null)" =~ $pattern ]]; then
            echo "$window"
        fi
    done
}

window_visible() {
    [[ -n "$(visible_windows "$1")" ]]
}

window_not_visible() {
    [[ -z "$(visible_windows "$1")" ]]
}

main_window_visible() {
    window_visible "$MAIN_TITLE"
}

main_window_hidden() {
    window_not_visible "$MAIN_TITLE"
}

# The main window's id. A search of the program's windows comes back empty when one of them
# (a box, the alert) goes while it runs, so it is asked again for up to 10 s; empty after that.
main_window() {
    local window deadline=$(($(date +%s%N) + 10 * 1000000000))
    until window=$(visible_windows "$MAIN_TITLE" | head -n 1) && [[ -n "$window" ]]; do
        (($(date +%s%N) < deadline)) || return 0
        sleep 0.1
    done
    echo "$window"
}

root_window() {
    xwininfo -root | sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p'
}

window_parent() {
    xwininfo -children -id "$1" 2>/dev/null |
        sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p'
}

window_type() {
    xprop -id "$1" _NET_WM_WINDOW_TYPE 2>/dev/null
}

override_redirect() {
    xwininfo -id "$1" 2>/dev/null | grep -q 'Override Redirect State: yes'
}

# The program's icon windows embedded in the tray host: windows of the program whose parent
# is not the root window (only the tray host reparents windows here, there is no window
# manager).
tray_icons() {
    local root window
    root=$(root_window)
    for window in $(program_windows); do
        if [[ "$(window_parent "$window")" != "$root" ]]; then
            echo "$window"
        fi
    done
}

tray_icon() {
    local icons
    icons=$(tray_icons)
    [[ -n "$icons" ]] || return 1
    echo "${icons%%$'\n'*}"
}

tray_icon_shown() {
    tray_icon >/dev/null
}

# The tray menu: a top-level pop-up (override-redirect) window of the program.
tray_menu_open() {
    local root window
    root=$(root_window)
    for window in $(visible_windows '^Vantiro Viewer$'); do
        if [[ "$(window_parent "$window")" == "$root" ]] && override_redirect "$window"; then
            return 0
        fi
    done
    return 1
}

tray_menu_closed() {
    ! tray_menu_open
}

# visible_dialogs PATTERN: the program's visible dialog boxes whose title matches.
visible_dialogs() {
    local window
    for window in $(visible_windows "$1"); do
        if window_type "$window" | grep -q _NET_WM_WINDOW_TYPE_DIALOG; then
            echo "$window"
        fi
    done
}

# click_tray_icon BUTTON. Two clicks on the same spot within the double-click time make a
# double click, which the icon does not take as a second click (a right double click opens no
# menu); successive clicks therefore alternate between two spots far enough apart.
E2E_ICON_CLICKS=0
click_tray_icon() {
    local icon x=5 y=6
    icon=$(tray_icon) || fail "no tray icon to click"
    if ((E2E_ICON_CLICKS++ % 2)); then
        x=16
        y=22
    fi
    xdotool mousemove --window "$icon" "$x" "$y" click "$1"
}

# open_tray_menu: right click on the icon, and wait for the menu.
open_tray_menu() {
    click_tray_icon 3
    wait_for 10 "the tray menu" tray_menu_open
}

# choose_tray_item KEYS...: opens the tray menu and picks an item with the keys given (Up from
# the closed selection lands on the last item, "Exit").
choose_tray_item() {
    open_tray_menu
    xdotool key "$@" Return
    wait_for 10 "the tray menu to close" tray_menu_closed
}

exit_from_tray() {
    log "choosing Exit in the tray menu"
    choose_tray_item Up
}

hide_from_tray() {
    log "choosing Hide in the tray menu"
    # From the bottom: "Exit", then "Hide" ("Restore" is disabled and the separator skipped).
    choose_tray_item Up Up
}

# ---- the main window's menu bar ----

# A pop-up menu of the program is open: the tray menu and the menu bar's menus are both
# top-level override-redirect windows titled with the application's name.
menu_open() {
    tray_menu_open
}

menu_closed() {
    ! menu_open
}

# choose_main_menu_item RIGHTS KEYS...: picks an item of the main window's menu bar with the
# keyboard: Alt selects the bar's first menu ("File"), Right RIGHTS times moves along the bar,
# Return opens the menu with its first item selected, and KEYS then Return pick the item
# (Up from the first item lands on the last).
choose_main_menu_item() {
    local rights=$1 window
    shift
    window=$(main_window)
    [[ -n "$window" ]] || fail "no main window for its menu"
    xdotool windowfocus "$window"
    xdotool key alt
    local i
    for ((i = 0; i < rights; i++)); do
        xdotool key Right
    done
    xdotool key Return
    wait_for 10 "the menu to open" menu_open
    xdotool key "$@" Return
    wait_for 10 "the menu to close" menu_closed
}

exit_from_main_menu() {
    log "choosing Exit in the File menu"
    # "Exit" is the File menu's last item, after "Export Report..." (enabled once a report is
    # shown) and a separator.
    choose_main_menu_item 0 Up
}

# dismiss_box PATTERN: presses Return in the visible dialog box whose title matches, waits
# until that box is gone, and prints its window id.
dismiss_box() {
    local pattern=$1 box
    box=$(visible_dialogs "$pattern" | head -n 1)
    [[ -n "$box" ]] || fail "no box \"$pattern\" to dismiss"
    xdotool windowfocus "$box" 2>/dev/null || true
    xdotool key Return
    wait_for 10 "the box \"$pattern\" to close" window_gone "$box"
    echo "$box"
}

window_gone() {
    ! xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

# another_box_shown PATTERN ID: a dialog box with a matching title other than window ID.
another_box_shown() {
    visible_dialogs "$1" | grep -qvx "$2"
}

box_shown() {
    [[ -n "$(visible_dialogs "$1")" ]]
}

box_closed() {
    ! box_shown "$1"
}

# ---- settings file ----

# ini_set SECTION KEY VALUE: writes an encoded string, as the program does.
ini_set() {
    "$VANTIRO_E2E_INI" write-string "$E2E_SETTINGS" "$@"
}

ini_get() {
    "$VANTIRO_E2E_INI" read-string "$E2E_SETTINGS" "$@"
}

# ini_plain SECTION KEY: the raw text of a key (integers and booleans are stored plain);
# nothing when the file, the section or the key is missing. Names match without regard to
# case, as the program reads them.
ini_plain() {
    [[ -f "$E2E_SETTINGS" ]] || return 0
    awk -v section="[$1]" -v key="$2" '
        /^\[/ { inside = (tolower($0) == tolower(section)); next }
        inside {
            eq = index($0, "=")
            if (eq && tolower(substr($0, 1, eq - 1)) == tolower(key)) {
                print substr($0, eq + 1)
                exit
            }
        }' "$E2E_SETTINGS"
}

expect_equal() {
    local what=$1 expected=$2 actual=$3
    [[ "$actual" == "$expected" ]] || fail "$what: expected \"$expected\", found \"$actual\""
}

# ---- a logged-in program ----

# The account the scenarios log in with: one site, so that the first report expands it and
# writes its "Site." section.
# shellcheck disable=SC2034 # used by the scenarios
ACCOUNT=alice PASSWORD='s3cret pass' SITE=www.example.com

# start_logged_in [service options...]: on the run's display when the scenario has started it
# already (to give the program more of its environment first), else on a new one; the account
# has E2E_LOGIN_SITES sites (1 unless set).
start_logged_in() {
    if ((${#X_ENV[@]} == 0)); then
        start_display
    fi
    start_tray
    start_server --account "$ACCOUNT:$PASSWORD:${E2E_LOGIN_SITES:-1}" "$@"
    # A settings file of an older version: account name and password, auto-login on by default.
    ini_set Account Username "$ACCOUNT"
    ini_set Account Password "$PASSWORD"
    start_viewer
    wait_for 20 "the login request at the service" request_logged login 200
    # Without a keyring the program says once that the password could not be saved.
    wait_for 20 "the keyring information box" box_shown '^Vantiro Viewer$'
    dismiss_box '^Vantiro Viewer$' >/dev/null
    wait_for 20 "the summary request at the service" request_logged summary 200
    wait_for 20 "the status text \"Generated: \"" status_logged 1 "Generated: "
}
