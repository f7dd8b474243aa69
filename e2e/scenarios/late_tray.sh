#!/bin/bash
# A tray host that comes up after the program, as a panel may at login: started with /autorun
# and no tray host at all, the program waits hidden; when a host comes up (a StatusNotifierItem
# watcher on the session bus, or an XEmbed tray, as the argument says) it moves into it, its
# window still hidden, and a click on the item brings the window. Run under dbus-run-session.

# shellcheck source=../lib.sh
source "$(dirname "$0")/../lib.sh"

KIND=${1:?sni or xembed}
: "${VANTIRO_E2E_PYTHON:?path of a python3 with the dbus module}"
: "${VANTIRO_E2E_SNI_HOST:?path of sni_host.py}"
: "${DBUS_SESSION_BUS_ADDRESS:?no session bus: run this under dbus-run-session}"

sni() {
    "$VANTIRO_E2E_PYTHON" "$VANTIRO_E2E_SNI_HOST" "$@"
}

waiting_logged() {
    grep -q 'waiting for a tray host' "$E2E_WORK/viewer.err"
}

ITEMS="$E2E_WORK/items"
item_registered() {
    [[ -s "$ITEMS" ]]
}

start_display
X_ENV+=(DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS")
start_viewer /autorun
wait_for 20 "the program to wait for a tray host" waiting_logged
main_window_hidden || fail "the main window is shown while no tray host runs"

case "$KIND" in
sni)
    sni serve "$ITEMS" 2>"$E2E_WORK/sni-host.err" &
    E2E_PIDS+=("$!")
    wait_for 15 "the StatusNotifierWatcher" sni ready
    wait_for 20 "the program's StatusNotifierItem" item_registered
    read -r service path <"$ITEMS"
    log "item $service $path"
    main_window_hidden || fail "the main window is shown after the tray host came up"
    expect_viewer_running
    sni activate "$service" "$path"
    wait_for 10 "the main window to come out of the tray" main_window_visible
    sni click "$service" "$path" Exit
    ;;
xembed)
    start_tray
    wait_for 20 "the tray icon" tray_icon_shown
    main_window_hidden || fail "the main window is shown after the tray host came up"
    expect_viewer_running
    click_tray_icon 1
    wait_for 10 "the main window to come out of the tray" main_window_visible
    exit_from_tray
    ;;
*)
    fail "unknown tray kind $KIND"
    ;;
esac
expect_viewer_exit
log "passed"
