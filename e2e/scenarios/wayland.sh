#!/bin/bash
# A Wayland session: the program runs on weston's headless backend (QT_QPA_PLATFORM=wayland,
# no X server at all), logs in by itself to the reference service and announces the first
# report. With a notification server on the session bus (the argument "notifications") the
# announcement is a Notify call and no window of the program's own comes up; a refresh from the
# tray's menu (a StatusNotifierItem host on the same bus) replaces that notification with one
# that names the site whose page views rose; without a notification server
# ("own_alert") the program's own alert shows unplaced and unfaded and closes after its time.
# Either way the window system is never asked for an opacity it cannot give, and no window of
# the program asks to be activated or takes the keys. The program's Wayland traffic
# (WAYLAND_DEBUG) shows which windows it makes. Weston's headless backend has no seat, so it
# gives no window the keyboard focus at all: the focus check counts only where a seat exists.
# Run under dbus-run-session; exits 77 (skipped) only where weston, its headless backend or Qt's
# Wayland platform plugin is not installed.

KIND=${1:?notifications or own_alert}
SKIPPED=77
: "${VANTIRO_E2E_QT_PLUGINS:?folder of the Qt plugins}"
command -v weston >/dev/null ||
    { echo "SKIP: weston is not installed (scripts/install-deps.sh installs it)" >&2 && exit $SKIPPED; }
[[ -e "$VANTIRO_E2E_QT_PLUGINS/platforms/libqwayland-generic.so" ]] ||
    { echo "SKIP: Qt's Wayland platform plugin is not installed (qt6-wayland)" >&2 && exit $SKIPPED; }

# shellcheck source=../lib.sh
source "$(dirname "$0")/../lib.sh"

: "${VANTIRO_E2E_PYTHON:?path of a python3 with the dbus module}"
: "${VANTIRO_E2E_NOTIFICATION_SERVER:?path of notification_server.py}"
: "${VANTIRO_E2E_SNI_HOST:?path of sni_host.py}"
: "${DBUS_SESSION_BUS_ADDRESS:?no session bus: run this under dbus-run-session}"
command -v gnome-keyring-daemon >/dev/null ||
    { echo "gnome-keyring-daemon is missing (scripts/install-deps.sh installs it)" >&2 && exit 1; }

WAYLAND_SOCKET=vantiro-e2e-wayland
# Every program of the run: the compositor's socket in the run's own runtime folder, the
# private session bus, and nothing of X.
W_ENV=(env -i PATH="$PATH" HOME="$E2E_HOME" XDG_CONFIG_HOME="$E2E_HOME/.config"
    XDG_RUNTIME_DIR="$E2E_RUNTIME" TMPDIR="$E2E_TMP" WAYLAND_DISPLAY="$WAYLAND_SOCKET"
    XDG_SESSION_TYPE=wayland DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS"
    LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=UTC NO_AT_BRIDGE=1 QT_QPA_PLATFORM=wayland)
for var in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
    if [[ -n "${!var:-}" ]]; then
        W_ENV+=("$var=${!var}")
    fi
done
E2E_LOG_RULES="vantiro.session.debug=true;vantiro.shell.debug=true"

compositor_listening() {
    [[ -S "$E2E_RUNTIME/$WAYLAND_SOCKET" ]]
}

# weston with its headless backend, in the run's runtime folder. A weston without that backend
# is not a failure of the program: the run is skipped.
start_compositor() {
    "${W_ENV[@]}" weston --backend=headless-backend.so --socket="$WAYLAND_SOCKET" --idle-time=0 \
        --log="$E2E_WORK/weston.log" >"$E2E_WORK/weston.out" 2>&1 &
    local pid=$!
    E2E_PIDS+=("$pid")
    local deadline=$(($(date +%s%N) + 15 * 1000000000))
    until compositor_listening; do
        if ! running "$pid"; then
            if grep -q "headless-backend.so" "$E2E_WORK/weston.log" "$E2E_WORK/weston.out" &&
                grep -qiE "failed to load|cannot open|no such file" "$E2E_WORK/weston.log" "$E2E_WORK/weston.out"; then
                echo "SKIP: weston has no headless backend here" >&2
                exit $SKIPPED
            fi
            fail "weston ended before it listened: $(cat "$E2E_WORK/weston.log" "$E2E_WORK/weston.out")"
        fi
        (($(date +%s%N) < deadline)) || fail "timed out waiting for weston"
        sleep 0.1
    done
    log "weston listens on $WAYLAND_SOCKET"
}

# The keyring of a desktop session, so that the login's password is saved without a box.
start_keyring() {
    printf 'unlock-for-the-run' |
        "${W_ENV[@]}" gnome-keyring-daemon --unlock --components=secrets >"$E2E_WORK/keyring.out" 2>&1
    "${W_ENV[@]}" gnome-keyring-daemon --start --components=secrets >>"$E2E_WORK/keyring.out" 2>&1
}

notifications() {
    "$VANTIRO_E2E_PYTHON" "$VANTIRO_E2E_NOTIFICATION_SERVER" "$@"
}

sni() {
    "$VANTIRO_E2E_PYTHON" "$VANTIRO_E2E_SNI_HOST" "$@"
}

CALLS="$E2E_WORK/notify-calls"
# notify_calls COUNT: the server has had at least COUNT Notify calls.
notify_calls() {
    [[ -f "$CALLS" ]] && (($(wc -l <"$CALLS") >= $1))
}

ITEMS="$E2E_WORK/items"
item_registered() {
    [[ -s "$ITEMS" ]]
}

logged() {
    grep -qF "$1" "$E2E_WORK/viewer.err"
}

# windows_made_after TEXT: how many windows (xdg toplevels) the program made after the last
# line of its log that holds TEXT.
windows_made_after() {
    local line
    line=$(grep -nF "$1" "$E2E_WORK/viewer.err" | tail -n 1 | cut -d: -f1)
    [[ -n "$line" ]] || fail "\"$1\" is not in the program's log"
    tail -n "+$((line + 1))" "$E2E_WORK/viewer.err" | grep -c -- '-> xdg_surface@[0-9]*\.get_toplevel(' || true
}

# field CALL NAME [KEY]: a field of the CALL-th Notify call (or the KEY of a hints field), as
# text; lists and maps as JSON.
field() {
    "$VANTIRO_E2E_PYTHON" -c '
import json, sys
value = json.loads(open(sys.argv[1], encoding="utf-8").readlines()[int(sys.argv[2]) - 1])
for key in sys.argv[3:]:
    value = value.get(key)
print(value if isinstance(value, str) else json.dumps(value, sort_keys=True), end="")' "$CALLS" "$@"
}

start_compositor
start_keyring
if [[ "$KIND" == notifications ]]; then
    notifications serve "$CALLS" 2>"$E2E_WORK/notification-server.err" &
    E2E_PIDS+=("$!")
    wait_for 15 "the notification server" notifications ready
    sni serve "$ITEMS" 2>"$E2E_WORK/sni-host.err" &
    E2E_PIDS+=("$!")
    wait_for 15 "the StatusNotifierWatcher" sni ready
fi
start_server --account "$ACCOUNT:$PASSWORD:1"
ini_set Account Username "$ACCOUNT"
ini_set Account Password "$PASSWORD"

# The program as start_viewer starts it, in the Wayland session, its Wayland requests and events
# in its log among its own lines.
"${W_ENV[@]}" VANTIRO_BASE_URL="$E2E_BASE_URL" QT_LOGGING_RULES="$E2E_LOG_RULES" \
    WAYLAND_DEBUG=client "$E2E_VIEWER" >>"$E2E_WORK/viewer.out" 2>>"$E2E_WORK/viewer.err" &
E2E_VIEWER_PID=$!
E2E_PIDS+=("$!")
log "program started (pid $E2E_VIEWER_PID) on Wayland"

wait_for 20 "the login request at the service" request_logged login 200
wait_for 20 "the summary request at the service" request_logged summary 200
wait_for 20 "the status text \"Generated: \"" status_logged 1 "Generated: "
logged '.set_title("Vantiro Viewer (0.1 Beta)")' || fail "the main window was not made on Wayland"
stamp=$(sed -n 's/.*status panel 1 : Generated: //p' "$E2E_WORK/viewer.err" | head -n 1)

case "$KIND" in
notifications)
    wait_for 10 "the Notify call" notify_calls 1
    expect_equal "Notify app_name" "Vantiro Viewer" "$(field 1 app_name)"
    expect_equal "Notify summary" "Vantiro Viewer" "$(field 1 summary)"
    expect_equal "Notify body" "General Summary Report update complete."$'\n\n'"$stamp" "$(field 1 body)"
    expect_equal "Notify replaces_id" 0 "$(field 1 replaces_id)"
    expect_equal "Notify app_icon" "com.vantiro.Viewer" "$(field 1 app_icon)"
    expect_equal "Notify desktop-entry hint" "com.vantiro.Viewer" "$(field 1 hints desktop-entry)"
    expect_equal "Notify actions" '["default", "Open report", "open", "Open report"]' "$(field 1 actions)"
    logged "report announced through the notification server" ||
        fail "the program did not say it announced through the notification server"
    expect_equal "windows made after the announcement" 0 \
        "$(windows_made_after "report announced through the notification server")"

    # Refresh from the tray's menu: the service's counters have grown since.
    wait_for 20 "the program's StatusNotifierItem" item_registered
    read -r service path <"$ITEMS"
    sni click "$service" "$path" Refresh
    wait_for 20 "the second Notify call" notify_calls 2
    expect_equal "second Notify replaces_id" 1 "$(field 2 replaces_id)"
    body=$(field 2 body)
    rises_line="${body##*$'\n'}"
    [[ "$body" == "General Summary Report update complete."$'\n\n'*$'\n'"$rises_line" &&
        "$rises_line" =~ ^"$SITE +"[1-9][0-9]*" page views"?$ ]] ||
        fail "the refreshed report's notification does not name the site that rose: $body"
    log "the second notification ends: $rises_line"

    ! logged "alert shown" || fail "the program's own alert came up as well"
    expect_equal "windows made after the second announcement" 0 \
        "$(windows_made_after "report announced through the notification server")"
    ;;
own_alert)
    wait_for 10 "the own alert" logged "alert shown"
    expect_equal "windows made for the alert" 1 "$(windows_made_after "report announced with the own alert")"
    logged "alert shown, fading: false placed: false" ||
        fail "the alert fades or places itself under Wayland: $(grep -F 'alert shown' "$E2E_WORK/viewer.err")"
    # Displayed for 3.5 s, with no pointer anywhere to hold it.
    wait_for 15 "the own alert to close by itself" logged "alert closed"
    ;;
*)
    fail "unknown kind $KIND"
    ;;
esac

! logged "setting window opacity" || fail "Qt was asked for a window opacity Wayland cannot give"
! grep -q -- '-> xdg_activation_v1@[0-9]*\.activate(' "$E2E_WORK/viewer.err" ||
    fail "a window of the program asked the compositor to be activated"
grep -q '"wl_seat"' "$E2E_WORK/viewer.err" || log "the compositor has no seat: no window has the keys"
# The keys stay with the main window: no other window of the program ever had them.
if grep -F "focus window:" "$E2E_WORK/viewer.err" | grep -vE 'focus window: (MainFormWindow|none)$'; then
    fail "a window other than the main window took the keyboard focus"
fi
expect_viewer_running
log "sending SIGTERM"
kill -TERM "$E2E_VIEWER_PID"
expect_viewer_exit 20
log "passed"
